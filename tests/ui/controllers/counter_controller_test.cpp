// The counter's tree-menu commands on their own, over a host that stands in for the main window
// with a tree of its own: which item they take for the village they work on, and which they
// refuse; and what 打印开始 prints.
#include "app/ledger_cursor.h"
#include "app/login.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "support/modal_answerer.h"
#include "support/program_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "app/main_preparation.h"
#include "store/customer_ledger.h"
#endif
#include "ui/controllers/counter_controller.h"
#include "ui/customer_window.h"
#include "ui/main_window_host.h"

#include <QFont>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QtTest>
#include <map>

using namespace vt;

namespace {

// The refusal expected both for a village that still has customers and for a customer item.
const QString kVillageHasCustomers = QStringLiteral("目前该村名下尚有用户,暂不能删除");

// The window as far as the counter's tree-menu commands reach it: its tree is 东村 with 张三,
// and 西村 without customers. What else they ask of the window is only counted.
class FakeHost : public MainWindowHost {
public:
    // The tree is built by hand and does not come from pz.ini, so its villages have to match the
    // groups that Run writes. `run` is kept by reference and must outlive the host.
    explicit FakeHost(test::ProgramRun& run) : run_(run), ledger_(run.session) {
        auto* east = new QStandardItem(QStringLiteral("东村"));
        east->appendRow(new QStandardItem(QStringLiteral("张三")));
        tree_.appendRow(east);
        tree_.appendRow(new QStandardItem(QStringLiteral("西村")));
    }

    // Selects the item of `path` (captions from the top), or nothing for an empty path.
    void select(const QStringList& path) {
        // An invalid index stands for the root of the tree, so the first caption is looked up
        // among the villages and each later one among the children of the item just found. For 东村,
        // 张三 the first pass finds the village and the second the customer below it. A caption that
        // is not found gives an invalid index again.
        QModelIndex item;
        for (const QString& caption : path)
            item = tree_.match(tree_.index(0, 0, item), Qt::DisplayRole, caption).value(0);
        selected_ = item;
    }
    // Calls the handler as a click in the tree's menu would. The controller must have been
    // constructed on this host before; at() throws for a command without a handler.
    void run(CommandId id) { handlers_.at(id)(CommandPlace::TreeMenu); }

    QStringList removed;
    int refreshes = 0;
    // Left empty, it tells the controller that no chart is shown; a test sets it to stand for a
    // chart.
    std::function<void(QPrinter&)> chartPrinting;

    Session& session() override { return run_.session; }
    Dialogs& dialogs() override { return run_.dialogs; }
    Clock& clock() override { return run_.clock; }
    LedgerCursor& ledger() override { return ledger_; }
    QWidget* dialogParent() override { return nullptr; }
    QPrinter& printer() override { return printer_; }
    void setCommandHandler(CommandId id, CommandHandler handler) override {
        handlers_[id] = std::move(handler);
    }
    void updateCommandStates() override {}
    void refreshMainWindow() override { ++refreshes; }
    void applyColours() override {}
    void setCaption(const QString&) override {}
    void openReminderList(WindowMode) override {}
    void clearSearchLists() override {}
    void selectCustomer(int) override {}
    void showLateFee(const LateFee&) override {}
    void showFeePreview() override {}
    void showCurrentCustomer() override {}
    void showReturnPosition() override {}
    void blankFeePreview() override {}
    void showSheet(const Sheet&) override {}
    void showSheetNow(const Sheet&) override {}
    const Sheet& gridSheet() const override { return sheet_; }
    void hidePreview() override {}
    // Runs the work at once, so its effects are there when the call returns.
    void runHidden(const std::function<void()>& work) override { work(); }
    void showReport(const QString&, bool) override {}
    void showGrid() override {}
    bool reportShown() const override { return false; }
    void setReportText(const QString&) override {}
    void clearReport() override {}
    QString reportText() const override { return {}; }
    QFont reportFont() const override { return {}; }
    void showNextPage() override {}
    void hideNextPage() override {}
    void onNextPage(std::function<void()>) override {}
    void showListButtons() override {}
    void showLedgerTabs(YearSource) override {}
    std::function<void(QPrinter&)> shownChartPrinting() override { return chartPrinting; }
    void setTreeItems(const QList<TreeCacheItem>&) override {}
    QList<TreeCacheItem> treeItems() const override { return {}; }
    std::optional<QByteArray> treeContent() const override { return std::nullopt; }
    QModelIndex addVillageItem(const QString&) override { return {}; }
    bool removeTreeItem(const QModelIndex& index) override {
        // The caption is noted before the row goes, because the index no longer holds afterwards.
        // `removed` therefore lists the attempts in order.
        removed << index.data().toString();
        return tree_.removeRow(index.row(), index.parent());
    }
    QModelIndex selectedTreeItem() const override { return selected_; }
    int selectedTreeValue() const override { return 0; }

private:
    test::ProgramRun& run_;
    LedgerCursor ledger_;
    QStandardItemModel tree_;
    // Persistent, so it follows its item when rows move and turns invalid when the item is
    // removed, where a plain index would be left stale.
    QPersistentModelIndex selected_;
    std::map<CommandId, CommandHandler> handlers_;
    QPrinter printer_;
    Sheet sheet_;
};

// An administrator's run whose pz.ini holds the same two villages as the host's tree.
struct Run : test::ProgramRun {
    Run() : test::ProgramRun(kAdministratorRole) {
        test::writeVillageGroups(folder.path(), {QStringLiteral("东村"), QStringLiteral("西村")});
    }
};

} // namespace

class CounterControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty refusal means that no message is expected. `groupsLeft` counts the villages left in
    // pz.ini out of the two written by Run, so only the empty village brings it down to 1.
    void removeVillageTakesOnlyAVillageWithoutCustomers_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<int>("groupsLeft");
        QTest::newRow("nothing selected") << QStringList() << QString() << QStringList() << 2;
        QTest::newRow("a village with a customer")
            << QStringList{QStringLiteral("东村")} << kVillageHasCustomers << QStringList() << 2;
        QTest::newRow("a customer") << QStringList{QStringLiteral("东村"), QStringLiteral("张三")}
                                    << kVillageHasCustomers << QStringList() << 2;
        QTest::newRow("an empty village") << QStringList{QStringLiteral("西村")} << QString()
                                          << QStringList{QStringLiteral("西村")} << 1;
    }
    void removeVillageTakesOnlyAVillageWithoutCustomers() {
        QFETCH(QStringList, selected);
        QFETCH(QString, refusal);
        QFETCH(QStringList, removed);
        QFETCH(int, groupsLeft);
        Run run;
        FakeHost host(run);
        CounterController counter(host);
        host.select(selected);
        host.run(CommandId::RemoveVillage);
        // value(0) gives an empty text when no message was shown, so this one comparison covers
        // both the refused and the silent rows.
        QCOMPARE(run.dialogs.texts(ScriptedDialogs::Kind::Inform).value(0), refusal);
        QCOMPARE(host.removed, removed);
        // The tree and pz.ini are separate stores, so both are checked: a village has one section
        // in the file, and removing 西村 leaves 1 of 2.
        QCOMPARE(iniSections(run.folder.file(QStringLiteral("pz.ini"))).size(), groupsLeft);
    }

    // For a customer the village is the caption of its parent, so 张三 gives 东村. A selected village
    // is itself at the top of the tree, and the expected text is empty.
    void insertCustomerTakesTheVillageOfTheSelectedItem_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("village");
        QTest::newRow("a customer") << QStringList{QStringLiteral("东村"), QStringLiteral("张三")}
                                    << QStringLiteral("东村");
        QTest::newRow("a village") << QStringList{QStringLiteral("西村")} << QString();
    }
    void insertCustomerTakesTheVillageOfTheSelectedItem() {
        QFETCH(QStringList, selected);
        QFETCH(QString, village);
        Run run;
        // The ledger has to be open and hold a record before the cursor can be put on record 1
        // below.
        QCOMPARE(openAndPrepareLedger(run.session), PrepareLedgerResult::Ready);
        QVERIFY(run.session.engine.append({{ledger::用户名称, QStringLiteral("张三")}}));
        FakeHost host(run);
        CounterController counter(host);
        host.ledger().moveTo(1);
        host.select(selected);
        WindowMode mode = WindowMode::None;
        // Queued before the command runs, because the modal window keeps host.run() from returning
        // until it is closed. The timer fires inside the window's own event loop, notes the mode
        // and clicks the back button, which lets the command finish.
        test::whenOpen<CustomerWindow>([&mode](CustomerWindow& w) {
            mode = w.mode();
            w.backButton()->click();
        });
        host.run(CommandId::InsertCustomer);
        QCOMPARE(mode, WindowMode::Insert);
        QCOMPARE(run.session.insertionVillage, village);
        // The main window is refreshed once even though the customer window was left by its back
        // button.
        QCOMPARE(host.refreshes, 1);
    }

    // 打印开始 prints the chart the window shows in the grid's place, not the grid.
    void printStartPrintsTheShownChart() {
        Run run;
        FakeHost host(run);
        CounterController counter(host);
        int painted = 0;
        // Counts the calls instead of painting. The preview may ask for its pages more than once,
        // so the test checks only that the count is above 0.
        host.chartPrinting = [&painted](QPrinter&) { ++painted; };
        // Queued ahead of the command for the same reason as above: the preview is modal and has
        // to be closed from within its event loop.
        test::whenOpen<QPrintPreviewDialog>([](QPrintPreviewDialog& preview) { preview.reject(); });
        host.run(CommandId::PrintStart);
        QVERIFY(painted > 0);
    }
};

// QTEST_MAIN sets up the QApplication that the windows, the printer preview and the timers need.
QTEST_MAIN(CounterControllerTest)
#include "counter_controller_test.moc"
