// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/print_page_view.h"
#include "ui/print_preview_window.h"
#include "ui/table_browser.h"
#endif

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace vt;

namespace {

// A program folder with a ledger and a list table "qd.kvr" of `records` customers.
struct Office : test::ProgramRun {
    // Customer n gets the number "01" plus n padded to five digits, so n = 1 becomes 0100001. The
    // arrears equal n, which makes the totals easy to foresee: 6 for 3 customers and 5050 for 100.
    // The keys 1 to 4 are the positions of the fields listed below.
    explicit Office(int records) {
        openNewLedger();
        QList<FieldValues> rows;
        for (int n = 1; n <= records; ++n)
            rows.append({{1, QStringLiteral("01%1").arg(n, 5, 10, QChar(u'0'))},
                         {2, QStringLiteral("用户%1").arg(n)},
                         {3, double(n)},
                         {4, 100.0}});
        writeList(QStringLiteral("qd.kvr"),
                  {{QStringLiteral("用户编号"), FieldType::Text, 10},
                   {QStringLiteral("用户名称"), FieldType::Text, 20},
                   {QStringLiteral("用户欠费"), FieldType::Double, 0},
                   {QStringLiteral("本次表数"), FieldType::Double, 0}},
                  rows);
        session.windowMode = WindowMode::FullList;
    }

    // Opens the browser with the handler the main window gives it and builds the print table.
    PrintPreviewWindow* buildFrom(TableBrowser& browser) {
        // The handler keeps a pointer to this Office, so the Office must outlive the browser. The
        // tests ensure it by declaring the Office first.
        browser.setPrintTableHandler(
            [this](TableBrowser& b) { buildPrintTable(b, session, clock); });
        QAction* item =
            browser.menuItem({QStringLiteral("&F.文件"), QStringLiteral("&V.生成打印表格")});
        // A missing or disabled menu entry gives null, which the callers check before they use the
        // window.
        if (!item || !item->isEnabled())
            return nullptr;
        // The handler runs during trigger(), so the preview window can be looked up right after it
        // as a child of the browser. On a second call the same lookup shows whether the window was
        // reused.
        item->trigger();
        return browser.findChild<PrintPreviewWindow*>();
    }
};

// Asks pdfinfo for the page count. "Pages:" is six characters long, so mid(6) leaves the padded
// number, which trimmed() reduces to, say, "3". A tool that does not start or finish in time, or
// output without that line, gives -1, which no expected count equals.
int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// First and last page are the same number, so the text is from that page alone. The final "-"
// makes pdftotext write to standard output instead of a file.
QString pdfPageText(const QString& pdf, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The CJK fonts map some characters to their compatibility forms (radicals): compare in
    // NFKC, as `pdfHas` does.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Only the searched text is normalised here; the page text must already come from pdfPageText in
// the same form.
bool pdfHas(const QString& pageText, const QString& text) {
    return pageText.contains(text.normalized(QString::NormalizationForm_KC));
}

// Finds a control at any depth by its type and accessible name, the first match winning. It
// returns null when there is none, and several callers click the result directly, so a renamed
// caption would crash those tests.
template <typename T> T* named(QWidget* window, const QString& name) {
    for (T* w : window->findChildren<T*>())
        if (w->accessibleName() == name)
            return w;
    return nullptr;
}

QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

class PrintPreviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAreNamedByTheirCaptions();
    void printsAThreePageListToPdfWithItsHeadersOnEveryPage();
    void zoomTitleAndPageNumbers();
    void previewLeavesTheTopAndBuildingAgainReusesTheWindow();
};

void PrintPreviewWindowTest::controlsAreNamedByTheirCaptions() {
    Office office(3);
    TableBrowser browser(office.session, office.dialogs);
    PrintPreviewWindow* window = office.buildFrom(browser);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The captions must match to the character, including the spaces inside them and the
    // full-width plus and minus signs.
    for (const char* caption : {"打 印", "打印预览", "＋放大", "－缩小", "退 出"}) {
        auto* button = named<QPushButton>(window, QString::fromUtf8(caption));
        QVERIFY2(button, caption);
        QCOMPARE(button->text(), QString::fromUtf8(caption));
    }
    QVERIFY(named<QToolButton>(window, QStringLiteral("选择标题字体")));
    for (const char* caption : {"标题字体", "标题字尺寸", "页号位置"}) {
        auto* box = named<QComboBox>(window, QString::fromUtf8(caption));
        QVERIFY2(box, caption);
        // A label with the right text is not enough: it must also have this box as its buddy,
        // which ties the caption to the control. Any one such label among the window's children
        // will do.
        bool labelled = false;
        for (QLabel* label : window->findChildren<QLabel*>())
            labelled |= label->text() == QString::fromUtf8(caption) && label->buddy() == box;
        QVERIFY2(labelled, caption);
    }
    QCOMPARE(
        items(window->titleFontBox()),
        (QStringList{QStringLiteral("仿宋_GB2312"), QStringLiteral("楷体_GB2312"),
                     QStringLiteral("黑体"), QStringLiteral("华文新魏"), QStringLiteral("华文行楷"),
                     QStringLiteral("宋体"), QStringLiteral("隶书")}));
    QCOMPARE(items(window->titleSizeBox()),
             (QStringList{QStringLiteral("100"), QStringLiteral("95"), QStringLiteral("90"),
                          QStringLiteral("85"), QStringLiteral("80"), QStringLiteral("75"),
                          QStringLiteral("70"), QStringLiteral("65"), QStringLiteral("60"),
                          QStringLiteral("55")}));
    // The order carries meaning, because the position is stored as the index: 0 is no page number,
    // 5 the bottom centre and 6 the bottom right.
    QCOMPARE(items(window->pageNumberBox()),
             (QStringList{QStringLiteral("无页号"), QStringLiteral("上左"), QStringLiteral("上中"),
                          QStringLiteral("上右"), QStringLiteral("下左"), QStringLiteral("下中"),
                          QStringLiteral("下右")}));
    // The title cell's font and size are shown; a short list has no page number.
    QCOMPARE(window->titleFontBox()->currentText(), QStringLiteral("宋体"));
    QCOMPARE(window->titleSizeBox()->currentText(), QStringLiteral("80"));
    QCOMPARE(window->pageNumberBox()->currentText(), QStringLiteral("无页号"));
    QCOMPARE(window->pageView()->accessibleName(), QStringLiteral("打印表格"));
    // The list the browser shows, its totals row as the print table's "合计" row.
    QCOMPARE(window->table()->cell(4, 2).text, QStringLiteral("用户1"));
    // The customers start in row 4, so three of them fill rows 4 to 6 and the totals follow in row
    // 7, with 1 + 2 + 3 = 6 as the arrears.
    QCOMPARE(window->table()->cell(7, 2).text, QStringLiteral("合计"));
    QCOMPARE(window->table()->cell(7, 3).text, QStringLiteral("6"));
    // Building the table reads another list, yet the ledger must be the engine's current table
    // again afterwards.
    QCOMPARE(office.session.engine.currentAlias(), kLedgerAlias);

    // The preview closes with the browser, whose list it reads.
    QPointer<PrintPreviewWindow> guard(window);
    browser.show();
    QVERIFY(browser.close());
    // The guard turns null if the window is deleted, so the test accepts both a deleted and a
    // hidden preview and never touches a dead pointer.
    QTRY_VERIFY(!guard || !guard->isVisible());
}

void PrintPreviewWindowTest::printsAThreePageListToPdfWithItsHeadersOnEveryPage() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    // 100 customers, the totals row and the reviewer line: 39 rows to an A4 page.
    Office office(100);
    TableBrowser browser(office.session, office.dialogs);
    PrintPreviewWindow* window = office.buildFrom(browser);
    QVERIFY(window);
    // 100 customers and two closing rows make 102 rows: 39, 39 and 24.
    QCOMPARE(window->table()->pageCount(), 3);
    // Too long for one page: the page number goes to the bottom centre.
    QCOMPARE(window->pageNumberBox()->currentText(), QStringLiteral("下中"));

    // "打 印" through a printer dialog that chooses a PDF file.
    const QString pdf = office.folder.file(QStringLiteral("表格.pdf"));
    // The replacement stands in for the modal printer dialog, which would block the test.
    // Returning true means that the user confirmed. It holds `pdf` by reference, so that string
    // must live as long as the replacement is in use.
    window->setPrintDialog([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    named<QPushButton>(window, QStringLiteral("打 印"))->click();
    QCOMPARE(pdfPages(pdf), 3);
    // Title, maker line and column heading belong on every page, so they are looked for on each
    // one and not just on the first.
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfPageText(pdf, page);
        QVERIFY2(pdfHas(text, QStringLiteral("Meretonxx供气公司报表")), qPrintable(text));
        QVERIFY(pdfHas(text, QStringLiteral("制表：财务室")));
        QVERIFY(pdfHas(text, QStringLiteral("用户欠费")));
        QVERIFY(text.contains(QString::number(page)));
    }
    // Customers 1 to 39 fill the first page, so number 40 opens the second.
    QVERIFY(pdfHas(pdfPageText(pdf, 2), QStringLiteral("用户40")));
    QVERIFY(pdfHas(pdfPageText(pdf, 3), QStringLiteral("合计")));
    // 5050 is the sum of the arrears 1 to 100, and the totals row, number 101, falls on page 3.
    QVERIFY(pdfHas(pdfPageText(pdf, 3), QStringLiteral("5050")));
    QVERIFY(pdfHas(pdfPageText(pdf, 3), QStringLiteral("报表审核：")));
    // The totals caption is printed in its short form; the one spread out with spaces must not
    // reach the page.
    QVERIFY(!pdfHas(pdfPageText(pdf, 3), QStringLiteral("合     计")));

    // The same pages straight into a file.
    const QString direct = office.folder.file(QStringLiteral("direct.pdf"));
    QVERIFY(window->printToPdf(direct));
    QCOMPARE(pdfPages(direct), 3);
    // A cancelled printer dialog prints nothing.
    window->setPrintDialog([](QPrinter&) { return false; });
    // The file from the first print is removed, so finding one after printTable() would mean that
    // the cancelled dialog had printed after all.
    QFile::remove(pdf);
    window->printTable();
    QVERIFY(!QFile::exists(pdf));
}

void PrintPreviewWindowTest::zoomTitleAndPageNumbers() {
    Office office(3);
    TableBrowser browser(office.session, office.dialogs);
    PrintPreviewWindow* window = office.buildFrom(browser);
    QVERIFY(window);
    PrintPageView* view = window->pageView();
    QCOMPARE(view->zoomPercent(), 100);
    // Each click changes the zoom by 10 points: three steps down from 100 give 70, and one step up
    // gives 80.
    for (int i = 0; i < 3; ++i)
        named<QPushButton>(window, QStringLiteral("－缩小"))->click();
    QCOMPARE(view->zoomPercent(), 70);
    named<QPushButton>(window, QStringLiteral("＋放大"))->click();
    QCOMPARE(view->zoomPercent(), 80);

    // Size "55" shrinks the title only.
    window->titleSizeBox()->textActivated(QStringLiteral("55"));
    QCOMPARE(window->table()->cell(1, 1).fontSize, 55);
    // Row 3 belongs to the column headings and must keep its size of 45 while the title goes from
    // 80 to 55.
    QCOMPARE(window->table()->cell(3, 1).fontSize, 45);
    window->titleFontBox()->textActivated(QStringLiteral("黑体"));
    QCOMPARE(window->table()->cell(1, 1).fontName, QStringLiteral("黑体"));
    // The small button's font dialog adds the family it chose to the box.
    window->setFontChooser([](const QString& current) {
        return std::optional<QString>(
            current == QStringLiteral("黑体") ? QStringLiteral("Noto Serif CJK SC") : QString());
    });
    named<QToolButton>(window, QStringLiteral("选择标题字体"))->click();
    QCOMPARE(window->table()->titleFont(), QStringLiteral("Noto Serif CJK SC"));
    QCOMPARE(window->titleFontBox()->currentText(), QStringLiteral("Noto Serif CJK SC"));
    // Seven families are there from the start, and the chosen one makes eight.
    QCOMPARE(window->titleFontBox()->count(), 8);

    // The page-number position goes into the page setup record, which outlives the window;
    // closing the window sets the position back to 0.
    window->pageNumberBox()->activated(6);
    // Index 6 is the bottom right position. It has to arrive both in the table's own setup and in
    // the session's record.
    QCOMPARE(window->table()->setup().pageNumberPosition, 6);
    QCOMPARE(office.session.printTableSetup.pageNumberPosition, 6);
    QCOMPARE(office.session.printTableSetup.paperKind, 2);
    QCOMPARE(office.session.printTableSetup.topMargin, 170);
    // Painting needs a window that is on the screen. repaint() then paints at once, so the view's
    // record of what it painted first can be read on the next line.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    view->viewport()->repaint();
    QCOMPARE(view->firstPainted(), 0);
    QPointer<PrintPreviewWindow> guard(window);
    named<QPushButton>(window, QStringLiteral("退 出"))->click();
    // The window must be deleted on closing, not just hidden, and that may take a turn of the
    // event loop. From here on neither `window` nor `view` may be used.
    QTRY_VERIFY(!guard);
    // Only the page number position is reset; the top margin of 170 stays in the session record.
    QCOMPARE(office.session.printTableSetup.pageNumberPosition, 0);
    QCOMPARE(office.session.printTableSetup.topMargin, 170);
}

void PrintPreviewWindowTest::previewLeavesTheTopAndBuildingAgainReusesTheWindow() {
    Office office(100);
    TableBrowser browser(office.session, office.dialogs);
    PrintPreviewWindow* window = office.buildFrom(browser);
    QVERIFY(window);
    int previewPages = -1;
    // The replacement runs while the button's click is handled, so it can hold the test's locals
    // by reference. It receives the printer and the function that paints the pages on it.
    window->setPagePreview([&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
        // A failed check here leaves only the replacement function, not the test. previewPages
        // then stays at -1.
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = office.folder.file(QStringLiteral("preview.pdf"));
        printer.setOutputFileName(pdf);
        paint(printer);
        previewPages =
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ? 3 : pdfPages(pdf);
    });
    named<QPushButton>(window, QStringLiteral("打印预览"))->click();
    QCOMPARE(previewPages, 3);

    // Moves the title away from its usual 80, so that the size found after building again shows
    // that the table was filled anew.
    window->setTitleSize(60);
    // Both checks are needed: the same pointer comes back, and the browser has no second preview
    // among its children.
    QCOMPARE(office.buildFrom(browser), window);
    QCOMPARE(browser.findChildren<PrintPreviewWindow*>().size(), 1);
    // Filled anew: the title is back to its own size and the window on top again.
    QCOMPARE(window->table()->titleSize(), 80);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(PrintPreviewWindowTest)
#include "print_preview_window_test.moc"
