/*
 * Checks the spreadsheet grid all the way from cells to paper: a Sheet goes into SheetModel and
 * GridView, is painted by paintSheet, split by paginateSheet and printed to PDF. Two builders
 * supply the data, a fixed 12 × 7 bill with merges and borders and a plain list of any size, so
 * that expected pixels and page breaks follow from known widths and heights. Sheet cells and the
 * view's signals count from 1, Qt's model indexes from 0: index (2, 1) is cell (3, 2). Tests that
 * grab a picture from a view first wait until it is exposed.
 */
#include "support/temp_folder.h"
#include "ui/fonts.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/sheet_model.h"
#include "ui/grid/sheet_painter.h"
#include "ui/grid/sheet_printing.h"
#include "ui/print_support.h"

#include <QAccessible>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vt;

namespace {

// BGR keeps red in the lowest byte: 128 is 0x000080, so red 128, green 0, blue 0, which the model
// test expects as QColor(128, 0, 0).
constexpr int kTitleColour = 128; // dark red, BGR

// The 12 × 7 receipt: widths, heights, merges, title style, borders and the texts of a payment.
Sheet billSheet() {
    // Seven columns of 280 make 1960 units of width, and 80 + 65 + 10 × 70 makes 845 of height.
    // The painting test repeats these sums as literals, so a size changed here must be changed
    // there as well.
    Sheet s(12, 7);
    s.columnWidths = QList<int>(7, 280);
    // The first row must stay the tallest and the second the lowest, because the view test
    // compares their pixel heights with a row of 70.
    s.rowHeights = {80, 65, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70};
    // Each entry is first row, first column, rows, columns: {3, 2, 1, 4} covers columns 2 to 5 of
    // row 3 and {3, 6, 1, 2} the two after it. The view test reads some of these back as column
    // spans.
    for (const SheetSpan& m : {SheetSpan{1, 2, 1, 5}, SheetSpan{2, 5, 1, 3}, SheetSpan{12, 5, 1, 3},
                               SheetSpan{11, 1, 1, 5}, SheetSpan{4, 2, 1, 2}, SheetSpan{4, 5, 1, 3},
                               SheetSpan{3, 2, 1, 4}, SheetSpan{3, 6, 1, 2}})
        s.merge(m.row, m.column, m.rows, m.columns);
    // The title sits in the first cell of its merge, which runs over columns 2 to 6.
    SheetCell& title = s.cell(1, 2);
    title.textColour = kTitleColour;
    title.fontSize = 60;
    title.bold = true;
    // Texts stand at their unmerged column, so a covered cell needs an empty string to keep the
    // later texts in place: in row 4 the third entry is empty because (4, 2) spans two columns,
    // and the fourth still lands in column 4.
    const QList<QList<const char*>> rows = {
        {"", "Meretonxx供气公司气费收据"},
        {"", "", "", "", "  单位:元 方  №: 00000042"},
        {"用户名称", "张三", "", "", "", "气费月份 08.8.8 - 08.9.8"},
        {"用户编号", "0101", "", "用户地址 ", "东村一组"},
        {"上月表数", "100", "本月表数", "130", "", "月最低消费", "10"},
        {"类    别", "计费气量", "比    例", "单    价", "金    额", "上期结欠", "5"},
        {"生活用气", "24", "80", "2.1", "50.4", "本次应收", "61.2"},
        {"商业用气", "6", "20", "2.5", "15", "本次实收", "70"},
        {"气    损", "2", "", "", "4.36", "本期结存", "3.8"},
        {"滞 纳 金", "", "", "", "1.2"},
        {"实收金额(大写)柒拾壹元贰角", "", "", "", "", "   ￥:", "71.2"},
        {"", "", "", "", "2008年9月8日"},
    };
    // A row may list fewer than seven texts; the cells past its end get none.
    for (int r = 1; r <= rows.size(); ++r)
        for (int c = 1; c <= rows[r - 1].size(); ++c)
            s.setText(r, c, QString::fromUtf8(rows[r - 1][c - 1]));
    // Columns 6 and 7 get the bottom rule too, although the merge from column 5 covers them; the
    // rule is expected to run over the full width.
    for (int c = 1; c <= 7; ++c)
        s.cell(2, c).borders = BorderBottom;
    // Columns 3 to 5 lie under the merge that starts at (3, 2).
    for (int c : {1, 2, 6, 7})
        s.cell(3, c).borders = BorderBox;
    for (int c : {1, 2, 3, 4, 5})
        s.cell(4, c).borders = BorderBox;
    // These rows have no merges, so two neighbours both own the edge between them. The seam test
    // relies on that doubled edge at (6, 1) and (6, 2).
    for (int r = 5; r <= 10; ++r)
        for (int c = 1; c <= 7; ++c)
            s.cell(r, c).borders = BorderBox;
    // One box around the whole of row 11.
    s.cell(11, 1).borders = BorderLeft | BorderTop | BorderBottom;
    // Cell (11, 1) spans columns 1 to 5; with no left or right rule here the inside of the box
    // stays open.
    s.cell(11, 6).borders = BorderTop | BorderBottom;
    s.cell(11, 7).borders = BorderTop | BorderBottom | BorderRight;
    // The editing test needs two editable cells: it ends the edit of this one with Enter and that
    // of (4, 2) with a click elsewhere.
    s.cell(3, 2).editable = true;
    s.cell(4, 2).editable = true;
    return s;
}

// The bill sheet in `view` at the size of the main window's grid, shown.
void showBillSheet(GridView& view) {
    // At 608 pixels for 1960 units the scale is about 0.31, which makes the bill some 262 pixels
    // high. That is below 376, so the rows have room to stretch.
    view.resize(608, 376);
    view.setSheet(billSheet());
    view.show();
}

// A list like the table browser's: one header row, then numbered rows of one height.
Sheet listSheet(int rows, int columns) {
    // No widths or heights are set, so those of a new Sheet apply. The zoom test counts on columns
    // of 280 and the page split test on rows of 70.
    Sheet s(rows, columns);
    s.headerRows = 1;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            s.cell(r, c).borders = BorderBox;
    for (int c = 1; c <= columns; ++c)
        s.setText(1, c, QStringLiteral("列%1").arg(c));
    // Row 2 is numbered 1, row 3 is numbered 2. The other columns stay blank below the header, and
    // a list of one row is the header alone.
    for (int r = 2; r <= rows; ++r)
        s.setText(r, 1, QString::number(r - 1));
    return s;
}

// Tells drawn pixels from background by brightness, not by colour: dark red (128, 0, 0) has the
// grey value 128 × 11 / 32 = 44 and counts as dark just as black does.
bool isDark(QRgb pixel) {
    return qGray(pixel) < 100;
}

// Saves a picture for a person to look at when VELTRANE_GRID_SHOTS names a folder.
void keepForLooking(const QImage& image, const QString& name) {
    // An unset variable reads as empty, so an ordinary run writes nothing. The result of save is
    // ignored: a picture that can't be written does not fail a test.
    const QString folder = qEnvironmentVariable("VELTRANE_GRID_SHOTS");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name);
}

void keepFileForLooking(const QString& path) {
    const QString folder = qEnvironmentVariable("VELTRANE_GRID_SHOTS");
    if (!folder.isEmpty()) {
        const QString copy = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        // QFile::copy does not overwrite, so a copy kept from an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
}

} // namespace

// Qt Test calls the private slots in the order they stand; one with a _data partner runs once for
// each row of that table. A failed QVERIFY or QCOMPARE returns from the function it stands in, so
// the checks after it are skipped.
class GridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, so the substitutions are in place before the first widget is
    // made.
    void initTestCase() { installFontSubstitutions(); }

    void modelRolesComeFromTheCells() {
        Sheet sheet = billSheet();
        // One cell with an alignment of its own and the next with a background of its own, to set
        // against the cells that name neither.
        sheet.cell(5, 1).alignment = Qt::AlignLeft | Qt::AlignVCenter;
        sheet.cell(5, 2).background = 0xff0000; // BGR: blue
        SheetModel model;
        // Attached before setSheet, or the reset would be missed. A new sheet must announce itself
        // with exactly one reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setSheet(sheet);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 12);
        QCOMPARE(model.columnCount(), 7);

        const QModelIndex title = model.index(0, 1);
        QCOMPARE(title.data().toString(), QStringLiteral("Meretonxx供气公司气费收据"));
        QCOMPARE(title.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
        const QFont titleFont = title.data(Qt::FontRole).value<QFont>();
        QVERIFY(titleFont.bold());
        // A fontSize of 60 comes out as 18 points, a factor of 0.3.
        QCOMPARE(titleFont.pointSizeF(), 18.0);
        QCOMPARE(title.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

        // A cell that sets nothing leaves the view's own font and colours.
        const QModelIndex plain = model.index(5, 0);
        QVERIFY(!plain.data(Qt::FontRole).isValid());
        QVERIFY(!plain.data(Qt::ForegroundRole).isValid());
        QVERIFY(!plain.data(Qt::BackgroundRole).isValid());
        QCOMPARE(model.index(4, 0).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.index(4, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0, 0, 255));

        // Only editable cells take edits; an edit changes the sheet.
        QVERIFY(model.flags(model.index(2, 1)) & Qt::ItemIsEditable);
        // `plain` is index (5, 0), so cell (6, 1). A refused edit must return false and also leave
        // the text as it was.
        QVERIFY(!(model.flags(plain) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(plain, QStringLiteral("x")));
        QCOMPARE(model.sheet().text(6, 1), QStringLiteral("类    别"));
        // Made after the refused edit, so the counts below cover the accepted edit and the colour
        // change, one signal for each.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(2, 1), QStringLiteral("李四")));
        QCOMPARE(model.sheet().text(3, 2), QStringLiteral("李四"));
        QCOMPARE(changes.count(), 1);

        // Takes the sheet's 1-based numbers, so (3, 2) shows up at index (2, 1). 12632256 is
        // 0xC0C0C0, which is 192 in all three parts.
        model.setTextColour(3, 2, 12632256);
        QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(192, 192, 192));
        QCOMPARE(changes.count(), 2);
    }

    void viewTakesSpansAndFillsItsArea() {
        GridView view;
        showBillSheet(view);
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QVERIFY(view.horizontalHeader()->isHidden());
        QVERIFY(view.verticalHeader()->isHidden());
        // The rules come from the cells' borders; Qt's own grid lines would add a second set, also
        // where a cell has none.
        QVERIFY(!view.showGrid());
        QCOMPARE(view.columnSpan(0, 1), 5);
        QCOMPARE(view.columnSpan(2, 5), 2);
        QCOMPARE(view.columnSpan(10, 0), 5);
        QCOMPARE(view.columnSpan(4, 0), 1);

        // All seven columns fill the width, all twelve rows the height; the title row is the
        // tallest, the number row the shortest.
        const QSize area = view.viewport()->size();
        int width = 0, height = 0;
        for (int c = 0; c < 7; ++c)
            width += view.columnWidth(c);
        for (int r = 0; r < 12; ++r)
            height += view.rowHeight(r);
        // The rounded widths must add up exactly: seven columns of 86 in a viewport of 606 would
        // leave a strip of 4 pixels.
        QCOMPARE(width, area.width());
        QCOMPARE(height, area.height());
        QVERIFY(view.rowHeight(0) > view.rowHeight(2));
        QVERIFY(view.rowHeight(1) < view.rowHeight(2));

        // Growing the view grows the grid with it.
        view.resize(800, 500);
        // Lets pending layout work finish before the widths are read again.
        QCoreApplication::processEvents();
        width = 0;
        for (int c = 0; c < 7; ++c)
            width += view.columnWidth(c);
        QCOMPARE(width, view.viewport()->width());
        keepForLooking(view.grab().toImage(), QStringLiteral("grid_view.png"));

        // Too low for every row: the rows keep the columns' scale and scroll.
        view.resize(608, 120);
        QCoreApplication::processEvents();
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Rows 12 and 3 are both 70 units high. Once the rows no longer stretch to fill the
        // height, equal units must give equal pixels.
        QCOMPARE(view.rowHeight(11), view.rowHeight(2));
        QVERIFY(view.rowHeight(0) > view.rowHeight(2));
        // Same scale both ways: a column 84 pixels wide means 84 / 280 = 0.3, so a row of 70 is 21
        // pixels high. One pixel is allowed for rounding.
        QVERIFY(qAbs(view.rowHeight(2) - 70 * view.columnWidth(0) / 280.0) <= 1);
    }

    void delegateDrawsEachSeamOnceAndNothingWhereThereIsNoBorder() {
        GridView view;
        showBillSheet(view);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Taken from the viewport, because visualRect answers in viewport coordinates.
        const QImage shot = view.viewport()->grab().toImage();

        // Between the boxed cells (6, 1) and (6, 2): one dark column, not two.
        const QRect left = view.visualRect(view.model()->index(5, 0));
        const int y = left.top() + 3; // above the text
        int dark = 0;
        // right() is the last pixel column inside the cell, so the scan covers four columns on
        // either side of the seam. If both cells drew their own edge side by side, the count would
        // be 2.
        for (int x = left.right() - 3; x <= left.right() + 4; ++x)
            dark += isDark(shot.pixel(x, y));
        QCOMPARE(dark, 1);
        // The title row has no rules: its left edge stays light.
        const QRect titleRow = view.visualRect(view.model()->index(0, 0));
        QVERIFY(!isDark(shot.pixel(titleRow.left(), titleRow.center().y())));
        // The rule under the number line runs across every column.
        const int rule = view.visualRect(view.model()->index(1, 0)).bottom();
        // Steps of seven pixels still hit every column of the grid many times; the message names
        // the x that failed.
        for (int x = 0; x < shot.width(); x += 7)
            QVERIFY2(isDark(shot.pixel(x, rule)), qPrintable(QString::number(x)));
    }

    void longListsScrollWithRowsOfOneHeight() {
        GridView view;
        view.resize(600, 400);
        // Shown before it has its sheet, the reverse of showBillSheet, so the layout must also
        // follow a sheet that arrives in a visible view.
        view.show();
        view.setSheet(listSheet(100000, 6));
        QCOMPARE(view.model()->rowCount(), 100000);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(view.rowHeight(99999), view.rowHeight(0));
        QVERIFY(view.rowHeight(0) >= 10);
        int width = 0;
        for (int c = 0; c < 6; ++c)
            width += view.columnWidth(c);
        QCOMPARE(width, view.viewport()->width());

        // At a zoom, tenths of a millimetre: a 280 wide column is 28 mm at 100 %.
        view.setZoomPercent(100);
        // At 96 dots per inch this is 280 × 96 / 254 = 105.8, so 106 pixels; at 50 % it is 52.9,
        // so 53.
        QCOMPARE(view.columnWidth(0), qRound(280 * view.logicalDpiX() / 254.0));
        view.setZoomPercent(50);
        QCOMPARE(view.columnWidth(0), qRound(140 * view.logicalDpiX() / 254.0));
        view.setFitToWidth();
        // A zoom of 0 stands for fitting the width, not for a real percentage.
        QCOMPARE(view.zoomPercent(), 0);
    }

    void signalsReportOneBasedCells() {
        GridView view;
        showBillSheet(view);
        // Keyboard input needs the focus, so the window must be active and not merely exposed.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QSignalSpy moved(&view, &GridView::currentCellChanged);
        QSignalSpy finished(&view, &GridView::editingFinished);

        view.setCurrentCell(3, 2);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.last(), QVariantList({3, 2}));
        QCOMPARE(view.currentRow(), 3);
        QCOMPARE(view.currentColumn(), 2);

        // Typing starts an edit; Enter commits it.
        QTest::keyClicks(&view, QStringLiteral("L"));
        // The first key opens the editor and stays as its first letter. The remaining keys go to
        // the editor itself, which makes "L" + "i4".
        auto* editor = view.findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("i4"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(finished.count(), 1); // the delegate commits from the event loop
        QCOMPARE(finished.last(), QVariantList({3, 2, QStringLiteral("Li4")}));
        QCOMPARE(view.sheet().text(3, 2), QStringLiteral("Li4"));

        // A click elsewhere commits too, and reports the edited cell, not the clicked one.
        view.setCurrentCell(4, 2);
        // Opens the editor by call instead of by a key; index (3, 1) is the current cell (4, 2).
        view.edit(view.model()->index(3, 1));
        editor = view.findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("0202"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(6, 0)).center());
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.last(), QVariantList({4, 2, QStringLiteral("0202")}));
        // The click landed on index (6, 0), so the current cell is now (7, 1) although the edit
        // was reported for (4, 2).
        QCOMPARE(moved.last(), QVariantList({7, 1}));

        // Escape leaves the edit without a report; a plain cell takes no edit at all.
        view.setCurrentCell(3, 2);
        view.edit(view.model()->index(2, 1));
        QTest::keyClick(view.findChild<QLineEdit*>(), Qt::Key_Escape);
        // Commits arrive through the event loop, so a wrong one needs time to show up. A QTRY
        // check would pass at once, since the count is already 2.
        QTest::qWait(20);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(view.sheet().text(3, 2), QStringLiteral("Li4"));
        view.setCurrentCell(6, 1);
        QTest::keyClicks(&view, QStringLiteral("x"));
        QCOMPARE(view.sheet().text(6, 1), QStringLiteral("类    别"));
    }

    void cellsAreReadableByAccessibility() {
        GridView view;
        view.setAccessibleName(QStringLiteral("气费预览"));
        showBillSheet(view);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Asks for the interface as a screen reader would get it. Its table counts from 0, so
        // cellAt(2, 1) is cell (3, 2).
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(grid);
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("气费预览"));
        QAccessibleTableInterface* table = grid->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 12);
        QCOMPARE(table->columnCount(), 7);
        QAccessibleInterface* name = table->cellAt(2, 1);
        QVERIFY(name);
        QCOMPARE(name->text(QAccessible::Name), QStringLiteral("张三"));
        QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name),
                 QStringLiteral("Meretonxx供气公司气费收据"));
    }

    void paintedSheetFillsTheWholeTargetWidth() {
        // An A4 page at 96 dots per inch.
        QImage page(794, 1123, QImage::Format_RGB32);
        page.fill(Qt::white);
        const Sheet sheet = billSheet();
        // The height keeps the bill's proportions: 794 × 845 / 1960 is about 342 pixels.
        const QRectF target(0, 0, page.width(), page.width() * 845.0 / 1960.0);
        {
            // The painter has a block of its own so that painting has ended before the page is
            // read.
            QPainter painter(&page);
            paintSheet(painter, sheet, target);
        }
        keepForLooking(page, QStringLiteral("painted_bill.png"));

        // The rule under the number line (row 2) runs from the left edge to the right edge.
        const int ruleY = int(target.height() * 145.0 / 845.0);
        bool found = false;
        // The rule is expected at 342.3 × 145 / 845, pixel row 58. One unbroken dark row within
        // three pixels of it is enough; a candidate is dropped at its first light pixel.
        for (int y = ruleY - 3; y <= ruleY + 3 && !found; ++y) {
            bool whole = true;
            for (int x = 0; x < page.width() && whole; ++x)
                whole = isDark(page.pixel(x, y));
            found = whole;
        }
        QVERIFY(found);
        // The outer rules of rows 5 to 10 lie on the target's first and last columns of pixels.
        const int row7 = int(target.height() * (145.0 + 4 * 70 + 35) / 845.0);
        // 145 units down to row 3, four rows of 70 and half of row 7 make 460 units, pixel row
        // 186. Halfway down a row no horizontal rule can darken the edge pixels by itself.
        QVERIFY(isDark(page.pixel(0, row7)));
        QVERIFY(isDark(page.pixel(page.width() - 1, row7)));
        // The title is dark red, and nothing is drawn below the sheet.
        bool red = false;
        // Only the title row is searched, 80 units or about 32 pixels. Smoothed edges of a letter
        // blend towards white, which raises green and blue, so one pixel from the core of a stroke
        // decides; black text fails on its red part.
        for (int y = 0; y < int(target.height() * 80 / 845) && !red; ++y)
            for (int x = 0; x < page.width() && !red; ++x) {
                const QColor c = page.pixelColor(x, y);
                red = c.red() > 90 && c.green() < 60 && c.blue() < 60;
            }
        QVERIFY(red);
        for (int x = 0; x < page.width(); ++x)
            QVERIFY(!isDark(page.pixel(x, int(target.height()) + 2)));
    }

    void rowsAreSplitOverPagesUnderRepeatedHeaders_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<QList<int>>("lastRows");
        // Rows 70 high at scale 1; header row 1 repeats on later pages.
        QTest::newRow("fits one page") << 5 << 400.0 << QList<int>{5};
        // Five rows of 70 are exactly 350: a page filled to the limit still fits.
        QTest::newRow("exactly one page") << 5 << 350.0 << QList<int>{5};
        QTest::newRow("two pages, header repeated") << 8 << 350.0 << QList<int>{5, 8};
        // A later page holds the header and four more rows, 70 + 4 × 70 = 350, which gives rows 1
        // to 5, 6 to 9 and 10 to 12.
        QTest::newRow("three pages") << 12 << 350.0 << QList<int>{5, 9, 12};
        // The first page takes the header and one row although their 140 exceeds 50. If a page
        // could take no new row, the split would never end.
        QTest::newRow("a page smaller than a row still moves on") << 3 << 50.0 << QList<int>{2, 3};
    }

    void rowsAreSplitOverPagesUnderRepeatedHeaders() {
        QFETCH(int, rows);
        QFETCH(double, pageHeight);
        QFETCH(QList<int>, lastRows);
        const QList<SheetPage> pages = paginateSheet(listSheet(rows, 3), 1.0, pageHeight);
        QList<int> last;
        // Pages must follow on without gap or overlap. The repeated header is not part of
        // firstRow: the second of three pages starts at 6, not at 1.
        int expectedFirst = 1;
        for (const SheetPage& p : pages) {
            QCOMPARE(p.firstRow, expectedFirst);
            last << p.lastRow;
            expectedFirst = p.lastRow + 1;
        }
        QCOMPARE(last, lastRows);
    }

    void printerTakesThePrintSettings() {
        PrintSettings settings;
        settings.paperKind = 2;
        settings.orientation = 1;
        // Margins are in tenths of a millimetre, 120 for 12 mm. Four different values make a
        // swapped pair show up.
        settings.leftMargin = 120;
        settings.topMargin = 170;
        settings.rightMargin = 80;
        settings.bottomMargin = 180;
        settings.firstPage = 2;
        settings.lastPage = 3;
        QPrinter printer(QPrinter::HighResolution);
        // PDF output takes the page layout without needing a physical printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        configurePrinter(printer, settings);
        const QPageLayout layout = printer.pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        QCOMPARE(m, QMarginsF(12, 17, 8, 18));
        QCOMPARE(printer.fromPage(), 2);
        QCOMPARE(printer.toPage(), 3);

        settings = PrintSettings{}; // paper 0, portrait, 5 mm margins, all pages
        // The same printer is configured again on purpose: landscape and the page range 2 to 3
        // must not survive from the first settings.
        configurePrinter(printer, settings);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(5, 5, 5, 5));
        // QPrinter uses 0 for no page range, which prints everything.
        QCOMPARE(printer.fromPage(), 0);
        QCOMPARE(pageSizeOfPaperKind(1), QPageSize::A3);
        // An unknown paper kind falls back to A4.
        QCOMPARE(pageSizeOfPaperKind(99), QPageSize::A4);
    }

    void billAndReportPrintToPdf() {
        test::TempFolder folder;
        const QString bill = folder.file(QStringLiteral("bill.pdf"));
        // A QVERIFY inside the lambda records its failure but returns from the lambda alone, so
        // the result of printToPdf is checked separately.
        QVERIFY(PrintSupport::printToPdf(bill,
                                         [](QPrinter& p) { QVERIFY(printSheet(p, billSheet())); }));
        QFile file(bill);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArrayLiteral("%PDF"));
        // After a success no partial file may be left beside the finished one.
        QVERIFY(!QFile::exists(bill + QStringLiteral(".part")));
        file.close();
        keepFileForLooking(bill);

        // A long list over several pages with page numbers at the bottom centre.
        const QString list = folder.file(QStringLiteral("list.pdf"));
        SheetPrintOptions options;
        options.fitToWidth = false;
        options.pageNumberPosition = 5;
        QVERIFY(PrintSupport::printToPdf(
            list, [&](QPrinter& p) { QVERIFY(printSheet(p, listSheet(120, 5), options)); }));
        keepFileForLooking(list);

        const QString report = folder.file(QStringLiteral("report.pdf"));
        QVERIFY(PrintSupport::printToPdf(report, [](QPrinter& p) {
            QVERIFY(printText(p, QStringLiteral("用户名称  张三\n本日小结\n").repeated(60)));
        }));
        QVERIFY(QFileInfo(report).size() > 100);
        keepFileForLooking(report);
    }

    void aFailedPdfLeavesTheOldFile() {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("old.pdf"));
        {
            // The block closes the file, so its content is on disk before the print is tried.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Nothing drawn: no PDF comes out.
        QVERIFY(!PrintSupport::printToPdf(path, [](QPrinter&) {}));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The failed print must leave the earlier content byte for byte, and no partial file
        // either.
        QCOMPARE(old.readAll(), QByteArrayLiteral("old"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // A folder that does not exist.
        QVERIFY(!PrintSupport::printToPdf(folder.file(QStringLiteral("none/x.pdf")),
                                          [](QPrinter& p) { printSheet(p, billSheet()); }));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(GridTest)
#include "grid_test.moc"
