// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "customers/id_reorder.h"
#include "platform/dialogs.h"
#include "reports/grd_file.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/modal_answerer.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/watching_dialogs.h"
#include "support/window_geometry.h"
#include "ui/file_name_box.h"
#include "ui/frozen_panes.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/sheet_model.h"
#include "ui/table_browser.h"
#endif

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

// Builds the path that menuItem() takes, from the menu's caption down to the item's, or the
// expected strings of a list; the captions are UTF-8 literals.
QStringList P(std::initializer_list<const char*> captions) {
    QStringList list;
    for (const char* caption : captions)
        list << QString::fromUtf8(caption);
    return list;
}

// A program folder with a ledger and a list table "qd.kvr" of customers whose third column holds
// the amounts given.
template <class DialogsType> struct OfficeWith : test::ProgramRunOf<DialogsType> {
    explicit OfficeWith(const QList<double>& amounts = {10, 20, 30.5}) {
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        this->openNewLedger();
        QList<FieldValues> rows;
        // Raised in the first field of each row and read in the second. A braced list is evaluated
        // left to right, so the first customer gets number "0100001" and name "户1", both from n =
        // 1.
        int n = 0;
        for (double amount : amounts)
            rows.append({{1, QStringLiteral("01%1").arg(++n, 5, 10, QChar(u'0'))},
                         {2, QStringLiteral("户%1").arg(n)},
                         {3, amount},
                         {4, QStringLiteral("x")}});
        // The field numbers 1 to 4 used in the rows follow the order of these columns, so a column
        // put in between would shift the values.
        this->writeList(QStringLiteral("qd.kvr"),
                        {{QStringLiteral("用户编号"), FieldType::Text, 10},
                         {QStringLiteral("用户名称"), FieldType::Text, 20},
                         {QStringLiteral("用户欠费"), FieldType::Double, 0},
                         {QStringLiteral("上次数"), FieldType::Text, 12}},
                        rows);
    }
    // Reads back a window measure kept in the program folder; the geometry test uses "k" for the
    // width and "g" for the height.
    QString stored(const char* letter) const {
        return test::storedGeometry(this->path(), 3, letter);
    }
};
using Office = OfficeWith<test::WatchingDialogs>;

// Scripted dialogs whose file-name box is the program's own box over `parent`; its Save dialog
// takes the scripted answers and notes what it was asked with.
struct BoxDialogs : test::WatchingDialogs {
    // Passing *this as the dialogs sends the box's browse button to saveFile() below, so a real
    // box runs with a scripted Save dialog behind it.
    std::optional<FileName> inputFileName(const QString& prompt, const QString& title,
                                          const QString& defaultText,
                                          const QString& filter) override {
        return FileNameBox::ask(parent, *this, prompt, title, defaultText, filter);
    }
    // Notes the filter and the suggested name before the scripted answer is taken, so they can be
    // checked even when that answer is a cancel.
    QString saveFile(const QString& caption, const QString& filter,
                     const QString& suggestedName) override {
        saveFilter = filter;
        suggested = suggestedName;
        return WatchingDialogs::saveFile(caption, filter, suggestedName);
    }
    // Null until a test sets it. It has to be set after the browser is built and before the export
    // command opens the box.
    QWidget* parent = nullptr;
    QString saveFilter;
    QString suggested;
};

// A file that cannot be opened reads as empty, so the callers' startsWith() checks fail with a
// plain message.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows and columns count from 1 here and from 0 in the model. Row 1 with 3 rows selects the model
// rows 0 to 2, the last being 1 + 3 - 2.
void select(GridView* grid, int row, int column, int rows) {
    auto* model = grid->model();
    // NoUpdate moves the current cell without touching the selection; the call after it then
    // replaces the selection with the range alone.
    grid->selectionModel()->setCurrentIndex(model->index(row - 1, column - 1),
                                            QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(
        QItemSelection(model->index(row - 1, column - 1), model->index(row + rows - 2, column - 1)),
        QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Each test builds its own office with its own program folder and ledger, so the tests share no
// data and can run in any order.
class TableBrowserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menusAndNamesOfAPlainList();
    void reorderModeShowsOnlyTheFinishMenu();
    void totalsRowAndWriteThroughEdits();
    void selectionTooltipAndScrollBar();
    void gridFilesAndTheQuestionOnClosing();
    void headerRowsAndZoom();
    void rememberedGeometry();
    void updatingIdsReordersTheLedger();
    void exportWritesTheFormatTheNameAsksFor();
    void exportWritesThePathChosenInTheSaveDialog();
    void cancelledSaveDialogLeavesTheBoxAsItWas();
};

// Checks captions, accessible names and menu visibility without showing the window; a menu's own
// action tells whether the menu bar would show it.
void TableBrowserTest::menusAndNamesOfAPlainList() {
    Office office;
    office.session.windowMode = WindowMode::PaymentList;
    TableBrowser browser(office.session, office.dialogs);
    QCOMPARE(browser.windowTitle(), QStringLiteral("表格"));
    QCOMPARE(browser.accessibleName(), QStringLiteral("表格"));
    QCOMPARE(browser.grid()->accessibleName(), QStringLiteral("表格"));
    QVERIFY(!browser.positionBar()->accessibleName().isEmpty());
    // Each entry is a full path through the menus, with three captions where the item sits in a
    // submenu.
    const QList<QStringList> items = {
        P({"&F.文件", "&O.打开表格"}),
        P({"&F.文件", "&A.另存为表格"}),
        P({"&F.文件", "&W.转电子表格"}),
        P({"&F.文件", "&V.生成打印表格"}),
        P({"&F.文件", "&X.退出"}),
        P({"&E.编辑", "&E.置表头行数"}),
        P({"&E.编辑", "&B.置表头列数"}),
        P({"&E.编辑", "&S.显示比例", "&1. 50%"}),
        P({"&E.编辑", "&S.显示比例", "&2. 100%"}),
        P({"&E.编辑", "&S.显示比例", "&3. 200%"}),
        P({"&E.编辑", "&S.显示比例", "&4. 等宽"}),
        P({"完成修改", "更新到数据库"}),
    };
    // The joined path is the failure message, as the loop alone would not tell which item is
    // absent.
    for (const QStringList& path : items)
        QVERIFY2(browser.menuItem(path), qPrintable(path.join(QChar(u'>'))));
    QVERIFY(browser.fileMenu()->menuAction()->isVisible());
    QVERIFY(browser.editMenu()->menuAction()->isVisible());
    QVERIFY(!browser.finishMenu()->menuAction()->isVisible());
    QCOMPARE(browser.fileMenu()->accessibleName(), QStringLiteral("&F.文件"));
    // The print table is another window's work: its item waits for a handler.
    QVERIFY(!browser.menuItem(P({"&F.文件", "&V.生成打印表格"}))->isEnabled());
    QCOMPARE(browser.grid()->contextMenuPolicy(), Qt::CustomContextMenu);

    // With a unit name in the session the title is built from it; the first browser, made while
    // the name was not set, had the plain title.
    office.session.unitName = QStringLiteral("城关燃气");
    TableBrowser named(office.session, office.dialogs);
    QCOMPARE(named.windowTitle(), QStringLiteral("城关燃气Veltrane系统"));
}

// In this mode the finish menu takes the place of the other two, the reverse of the payment list
// above.
void TableBrowserTest::reorderModeShowsOnlyTheFinishMenu() {
    Office office;
    office.session.windowMode = WindowMode::IdReorder;
    TableBrowser browser(office.session, office.dialogs);
    QVERIFY(!browser.fileMenu()->menuAction()->isVisible());
    QVERIFY(!browser.editMenu()->menuAction()->isVisible());
    QVERIFY(browser.finishMenu()->menuAction()->isVisible());
    // No totals row: the rows are the ledger's positions.
    QCOMPARE(browser.content().rows(), 3);
}

// Three records give four rows, the last being the totals: 10 + 20 + 30.5 = 60.5. The inner block
// ends the browser's life before the list table is looked for on disk.
void TableBrowserTest::totalsRowAndWriteThroughEdits() {
    Office office;
    office.session.windowMode = WindowMode::YearPayersList;
    {
        TableBrowser browser(office.session, office.dialogs);
        QCOMPARE(browser.content().rows(), 4);
        QCOMPARE(browser.grid()->model()->rowCount(), 4);
        // The grid asks the list for what it shows; it lays out no cells of its own.
        QCOMPARE(browser.grid()->sheet().rows(), 0);
        // The model counts from 0, so row 3 is the totals row and column 1 holds the customer's
        // name.
        QCOMPARE(browser.grid()->model()->index(3, 1).data().toString(),
                 QStringLiteral("合     计"));
        QCOMPARE(browser.grid()->model()->index(3, 2).data().toString(), QStringLiteral("60.5"));
        // The heading shown differs from the field's own name: the table's 上次数 appears as 上次表数.
        QCOMPARE(browser.grid()->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("上次表数"));
        QVERIFY(browser.grid()->model()->setData(browser.grid()->model()->index(0, 1),
                                                 QStringLiteral("改名")));
        QVERIFY(!browser.isModified()); // bound to the list table: the edit is already stored
        // Working on the list must leave the ledger as the engine's current table, since other
        // code goes on from there.
        QCOMPARE(office.session.engine.currentAlias(), kLedgerAlias);
        QVERIFY(browser.close());
    }
    // Closing deletes the list table.
    QVERIFY(!TableEngine::exists(office.folder.file(QStringLiteral("qd.kvr"))));

    // The all-fields list has no totals row.
    Office plain;
    plain.session.windowMode = WindowMode::CustomerInfoList;
    TableBrowser all(plain.session, plain.dialogs);
    QCOMPARE(all.content().rows(), 3);
}

// The first column is overwritten with known texts so that the tip can be worked out by hand: the
// cells 1, 2 and x together give 3, and x alone gives its own text.
void TableBrowserTest::selectionTooltipAndScrollBar() {
    QList<double> amounts(300, 1.0);
    Office office(amounts);
    office.session.windowMode = WindowMode::FullList;
    TableBrowser browser(office.session, office.dialogs);
    GridView* grid = browser.grid();
    grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("1"));
    grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("2"));
    grid->model()->setData(grid->model()->index(2, 0), QStringLiteral("x"));
    select(grid, 1, 1, 3);
    QCOMPARE(browser.selectionTip(), QStringLiteral("3"));
    select(grid, 3, 1, 1);
    QCOMPARE(browser.selectionTip(), QStringLiteral("x"));

    // 300 records and the totals row.
    browser.scrollToPosition(5000);
    // Half of the bar's 10000 lands on row 150 of 301. The position 10 below does not follow that
    // proportion, which would come to less than one row, but gives row 10 itself.
    QCOMPARE(grid->currentRow(), 150);
    browser.scrollToPosition(10);
    QCOMPARE(grid->currentRow(), 10);
    // Moves the bar itself rather than calling scrollToPosition(), so the link from the bar to the
    // grid is tested too; its end is the totals row, 301.
    browser.positionBar()->setValue(10000);
    QCOMPARE(grid->currentRow(), 301);
}

// Takes one grid file through saving, opening, editing, a failed save, a cancelled close, a failed
// open and a close without saving. The steps build on each other: the edit made early on is what
// makes the later ones ask.
void TableBrowserTest::gridFilesAndTheQuestionOnClosing() {
    Office office;
    office.session.windowMode = WindowMode::ArrearsList;
    const QString saved = office.folder.file(QStringLiteral("清单.grd"));
    TableBrowser browser(office.session, office.dialogs);
    // Answers are queued before the command that asks for them, since the command runs to its end
    // without returning to the test.
    office.dialogs.answerFile(saved);
    browser.saveGridFileAsCommand();
    QCOMPARE(browser.gridFileName(), saved);
    QVERIFY(readGridFile(saved));

    office.dialogs.answerFile(saved);
    browser.openGridFileCommand();
    QVERIFY(browser.showsGridFile());
    // content() counts from 1, so this is the totals row and name column that the model calls row
    // 3, column 1.
    QCOMPARE(browser.content().text(4, 2), QStringLiteral("合     计"));
    GridView* grid = browser.grid();
    browser.show();
    grid->setCurrentCell(1, 2);
    grid->edit(grid->currentIndex());
    // The view puts its editor into the viewport as a child, and only while a cell is being
    // edited.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("新"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits the edit queued
    QCOMPARE(browser.content().text(1, 2), QStringLiteral("新"));
    // Unlike the bound list, an opened grid file has no table behind it that takes the edit, so
    // the edit sets the flag until it is saved.
    QVERIFY(browser.isModified());

    // A failed save says so and keeps both the flag and the name.
    office.dialogs.answerFile(office.folder.file(QStringLiteral("没有/x.grd")));
    // The folder 没有 does not exist, so the file cannot be created.
    browser.saveGridFileAsCommand();
    QCOMPARE(office.dialogs.texts(Kind::Warn), QStringList{QStringLiteral("保存文件失败！")});
    QVERIFY(browser.isModified());
    QCOMPARE(browser.gridFileName(), saved);

    // Cancel keeps the window open with the edited grid.
    office.dialogs.answerCancel();
    // A false result means the window stays; the edit must then still be marked as unsaved.
    QVERIFY(!browser.closeBrowser());
    QVERIFY(browser.isModified());
    QCOMPARE(office.dialogs.calls().last().text, QStringLiteral("文件已经被修改，是否保存？"));
    QCOMPARE(office.dialogs.calls().last().title, QStringLiteral("询问"));

    // A damaged file leaves the grid as it was.
    QFile damaged(office.folder.file(QStringLiteral("坏.grd")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("VTGRID\x01\x00garbage");
    damaged.close();
    // The grid is still modified, so opening first asks whether to save it. The No is used up by
    // that question and the path by the open dialog, in this order.
    office.dialogs.answerNo().answerFile(damaged.fileName());
    browser.openGridFileCommand();
    QCOMPARE(office.dialogs.texts(Kind::Warn).last(), QStringLiteral("打开文件失败！"));
    QCOMPARE(browser.gridFileName(), saved);

    // No closes without saving.
    office.dialogs.answerNo();
    QVERIFY(browser.closeBrowser());
    QVERIFY(office.dialogs.unexpected().isEmpty());
    // The file still has the name from before the edit to 新, which shows that neither the failed
    // save nor the closing wrote to it.
    QCOMPARE(readGridFile(saved)->texts->text(1, 2), QStringLiteral("户1"));
}

// A hundred records in a window of fixed size leave enough rows out of sight for the scroll bar to
// reach 20.
void TableBrowserTest::headerRowsAndZoom() {
    Office office(QList<double>(100, 1.0));
    office.session.windowMode = WindowMode::AddressList;
    TableBrowser browser(office.session, office.dialogs);
    browser.resize(900, 600);
    browser.show();
    office.dialogs.answerInteger(1);
    browser.setHeaderRows();
    QCOMPARE(browser.headerRows(), 1);
    QCOMPARE(office.dialogs.calls().last().title, QStringLiteral("表头行数设置"));
    office.dialogs.answerInteger(2);
    browser.setHeaderColumns();
    QCOMPARE(browser.headerColumns(), 2);
    QCOMPARE(browser.gridLayout().headerColumns, 2);
    // Header counts are a matter of display, so setting them must not bring up the question about
    // saving.
    QVERIFY(!browser.isModified());
    // The fixed rows and columns lie over the grid and stay when it scrolls.
    const FrozenPanes* panes = browser.frozenPanes();
    QVERIFY(!panes->topPane()->isHidden());
    QVERIFY(!panes->leftPane()->isHidden());
    // The left pane covers exactly the two fixed columns and the top pane exactly the one fixed
    // row; a wider or higher one would hide cells that scroll.
    QCOMPARE(panes->leftPane()->width(),
             browser.grid()->columnWidth(0) + browser.grid()->columnWidth(1));
    QCOMPARE(panes->topPane()->height(), browser.grid()->rowHeight(0));
    browser.grid()->verticalScrollBar()->setValue(20);
    QCOMPARE(browser.grid()->verticalScrollBar()->value(), 20);
    // The left pane has to follow the grid's rows, or its names would stand beside other
    // customers' figures; the top pane keeps its first row.
    QCOMPARE(panes->leftPane()->verticalScrollBar()->value(), 20);
    QCOMPARE(panes->topPane()->verticalScrollBar()->value(), 0);
    // A current cell right of the fixed columns does not scroll them away.
    browser.grid()->setCurrentCell(60, 4);
    QCOMPARE(panes->leftPane()->horizontalScrollBar()->value(), 0);

    browser.menuItem(P({"&E.编辑", "&S.显示比例", "&3. 200%"}))->trigger();
    QCOMPARE(browser.grid()->zoomPercent(), 200);
    const int wide = browser.grid()->columnWidth(0);
    browser.menuItem(P({"&E.编辑", "&S.显示比例", "&1. 50%"}))->trigger();
    QCOMPARE(browser.grid()->zoomPercent(), 50);
    // From 200% to 50% a column shrinks to about a quarter. The factor 3 leaves room for rounding:
    // 200 pixels become about 50, and 150 is still less than 200.
    QVERIFY(browser.grid()->columnWidth(0) * 3 < wide);
    browser.menuItem(P({"&E.编辑", "&S.显示比例", "&4. 等宽"}))->trigger();
    // 等宽 is not a percentage, and a zoom of 0 stands for it.
    QCOMPARE(browser.grid()->zoomPercent(), 0);
}

void TableBrowserTest::rememberedGeometry() {
    Office office;
    office.session.windowMode = WindowMode::PaymentList;
    {
        TableBrowser browser(office.session, office.dialogs);
        browser.show();
        browser.resize(640, 420);
        browser.move(33, 44);
        // Read while the window is still open, so the size must have been stored by the resize and
        // not by the closing.
        QCOMPARE(office.stored("k"), QStringLiteral("640"));
        QCOMPARE(office.stored("g"), QStringLiteral("420"));
        browser.close();
    }
    Office again;
    // The second run has its own session and shares only the first one's folder, so the size it
    // opens with can come from nowhere but the stored values.
    again.session.programFolder = office.folder.path();
    again.session.engine.closeAll();
    again.session.windowMode = WindowMode::PaymentList;
    TableBrowser reopened(again.session, again.dialogs);
    QCOMPARE(reopened.size(), QSize(640, 420));
}

void TableBrowserTest::updatingIdsReordersTheLedger() {
    Office office;
    TableEngine& e = office.session.engine;
    // The customers are appended to whichever table is current, so the ledger is selected first.
    must(e.setCurrent(kLedgerAlias));
    for (const char* name : {"甲", "乙", "丙"})
        must(e.append({{ledger::用户名称, QString::fromUtf8(name)},
                       {ledger::用户地址, QStringLiteral("东风村")}}));
    // The reorder list must be made from the ledger before a browser in this mode is built over
    // it.
    QVERIFY(openIdReorder(office.session, office.dialogs));
    office.session.windowMode = WindowMode::IdReorder;
    TableBrowser browser(office.session, office.dialogs);
    QSignalSpy reordered(&browser, &TableBrowser::ledgerReordered);
    auto* model = browser.grid()->model();
    // The fourth column takes the new numbers: 甲 3, 乙 1.5, 丙 2. Sorted they run 1.5, 2, 3, so the
    // ledger becomes 乙, 丙, 甲. A fraction is allowed, which lets a customer go between two others.
    QVERIFY(model->setData(model->index(0, 3), QStringLiteral("3")));
    QVERIFY(model->setData(model->index(1, 3), QStringLiteral("1.5")));
    QVERIFY(model->setData(model->index(2, 3), QStringLiteral("2")));
    browser.menuItem(P({"完成修改", "更新到数据库"}))->trigger();
    // Exactly one signal for the whole update, not one for each customer moved.
    QCOMPARE(reordered.count(), 1);
    QCOMPARE(office.dialogs.texts(Kind::Inform).last(), QStringLiteral("数据库已按用户ID排序完毕"));
    QCOMPARE(office.ledgerNames(),
             (QStringList{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("甲")}));
}

void TableBrowserTest::exportWritesTheFormatTheNameAsksFor() {
    Office office;
    office.session.windowMode = WindowMode::PaymentList;
    TableBrowser browser(office.session, office.dialogs);
    const QString name = office.folder.file(QStringLiteral("电子表格1"));
    // Two names for the two triggers below: the bare one gets ".xls" added and is written as HTML,
    // the one ending in .xlsx is written as a workbook.
    office.dialogs.answerText(name).answerText(name + QStringLiteral(".xlsx"));
    QAction* command = browser.menuItem(P({"&F.文件", "&W.转电子表格"}));
    command->trigger();
    command->trigger();
    QCOMPARE(office.dialogs.texts(Kind::Inform),
             QStringList({QStringLiteral("已转换"), QStringLiteral("已转换")}));
    QFile html(name + QStringLiteral(".xls"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(html.readAll().startsWith("<html"));
    QFile book(name + QStringLiteral(".xlsx"));
    QVERIFY(book.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip archive, and those begin with the letters PK.
    QVERIFY(book.readAll().startsWith("PK"));
    QCOMPARE(office.session.engine.currentAlias(), kLedgerAlias);
    // the progress dialog comes after the name is asked, or it would take the input box's keys
    QCOMPARE(office.dialogs.progressAtQuestions, 0);
}

void TableBrowserTest::exportWritesThePathChosenInTheSaveDialog() {
    struct Case {
        const char* chosen;  // the path the Save dialog returns, in the program folder
        bool existing;       // a file of that name is there already (the Save dialog asked)
        bool edited;         // the clerk then types its last letter anew
        const char* written; // the file the export writes
        QByteArray start;
    };
    // A path picked in the Save dialog is used as it stands: an existing file is replaced, and 月报
    // stays without an extension and holds HTML. Once edited it counts as typed, so an existing
    // file is kept and the new one gets "(2)".
    const QList<Case> cases = {
        {"月报.xls", true, false, "月报.xls", "<html"},
        {"月报.xlsx", false, false, "月报.xlsx", "PK"},
        {"月报", false, false, "月报", "<html"},
        // a path typed over goes by the typed names' rule
        {"月报.xlsx", true, true, "月报(2).xlsx", "PK"},
    };
    for (const Case& c : cases) {
        const QString label =
            QString::fromUtf8(c.chosen) + QString::fromUtf8(c.edited ? " edited" : "");
        // A fresh folder for each case, so that the count of files at the end sees only this
        // case's.
        OfficeWith<BoxDialogs> office;
        office.session.windowMode = WindowMode::PaymentList;
        TableBrowser browser(office.session, office.dialogs);
        office.dialogs.parent = &browser;
        const QString chosen = office.folder.file(QString::fromUtf8(c.chosen));
        if (c.existing) {
            QFile old(chosen);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Content that matches neither format, so the check of the first bytes fails if the
            // export did not replace it.
            old.write("old");
        }
        office.dialogs.answerFile(chosen);
        QString suggested;
        // Set up before the export command, which blocks while the box is open; the function runs
        // during that wait and works the box as a clerk would.
        test::whenOpen<FileNameBox>([&](FileNameBox& box) {
            // a failed check still closes the box, or the command would wait for it
            const auto closing = qScopeGuard([&box] {
                if (box.isVisible())
                    box.reject();
            });
            QCOMPARE(box.parentWidget(), &browser);
            QPushButton* browse = box.browseButton();
            QCOMPARE(browse->text(), QStringLiteral("浏览…"));
            QCOMPARE(browse->accessibleName(), QStringLiteral("浏览…"));
            QCOMPARE(box.box()->accessibleName(),
                     QStringLiteral(
                         "注意:请记清文件的全路径如果已存在相同名称的电子表格将可能会被覆盖"));
            // right of the box, on its line, and next after it in Tab order
            QVERIFY(browse->geometry().left() >= box.box()->geometry().right());
            QVERIFY(browse->geometry().top() < box.box()->geometry().bottom());
            QVERIFY(browse->geometry().bottom() > box.box()->geometry().top());
            QCOMPARE(box.box()->nextInFocusChain(), browse);
            // Taken before the browse button is clicked, as the click replaces the text. It is
            // compared later with the name the Save dialog was given.
            suggested = box.box()->text();
            QTest::mouseClick(browse, Qt::LeftButton);
            QCOMPARE(box.box()->text(), chosen);
            if (c.edited) {
                // Deletes the final x of .xlsx and types it again. The text ends up the same, so
                // the case shows that the act of typing counts, not a difference in the text.
                QTest::keyClick(box.box(), Qt::Key_End);
                QTest::keyClick(box.box(), Qt::Key_Backspace);
                QTest::keyClicks(box.box(), QStringLiteral("x"));
                QCOMPARE(box.box()->text(), chosen);
            }
            // Closing the box with OK lets the waiting export command go on.
            QTest::mouseClick(box.okButton(), Qt::LeftButton);
        });
        browser.exportSpreadsheetCommand();
        QVERIFY2(office.dialogs.unexpected().isEmpty(), qPrintable(label));
        QCOMPARE(office.dialogs.suggested, suggested);
        QCOMPARE(office.dialogs.saveFilter,
                 QStringLiteral("Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls)"));
        QCOMPARE(office.dialogs.texts(Kind::Inform), QStringList{QStringLiteral("已转换")});
        QVERIFY2(readAll(office.folder.file(QString::fromUtf8(c.written))).startsWith(c.start),
                 qPrintable(label));
        QDir folder(office.folder.path());
        const QStringList exported = folder.entryList({QStringLiteral("月报*")}, QDir::Files);
        // The pattern catches any file the export wrote under a similar name. Two are right only
        // where the old file was kept beside "月报(2).xlsx".
        QCOMPARE(exported.size(), c.existing && c.edited ? 2 : 1);
    }
}

void TableBrowserTest::cancelledSaveDialogLeavesTheBoxAsItWas() {
    OfficeWith<BoxDialogs> office;
    office.session.windowMode = WindowMode::PaymentList;
    TableBrowser browser(office.session, office.dialogs);
    office.dialogs.parent = &browser;
    // The name the box offers by itself, a full path in the program folder; nothing is typed in
    // this test.
    const QString typed = office.folder.file(QStringLiteral("电子表格1"));
    // This answer is for the Save dialog behind the browse button, not for the name box, which is
    // closed with OK.
    office.dialogs.answerCancel();
    test::whenOpen<FileNameBox>([&](FileNameBox& box) {
        // a failed check still closes the box, or the command would wait for it
        const auto closing = qScopeGuard([&box] {
            if (box.isVisible())
                box.reject();
        });
        QCOMPARE(box.box()->text(), typed);
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        QCOMPARE(box.box()->text(), typed);
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
    });
    browser.exportSpreadsheetCommand();
    QVERIFY(office.dialogs.unexpected().isEmpty());
    // One call proves that the browse button did open the Save dialog, so the unchanged text is
    // the result of the cancel.
    QCOMPARE(office.dialogs.texts(Kind::SaveFile).size(), 1);
    // the typed name's rule: the ".xls" is added
    QVERIFY(readAll(typed + QStringLiteral(".xls")).startsWith("<html"));
}

QTEST_MAIN(TableBrowserTest)
#include "support/scripted_dialogs.h"
#include "table_browser_test.moc"
