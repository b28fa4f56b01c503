// The lists the main window opens in the table browser, and reordering customers by id.
#include "app/login.h"
#include "customers/id_reorder.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/print_preview_window.h"
#include "ui/table_browser.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run : test::ProgramRun {
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(QDate(2008, 10, 25), QTime(10, 0)),
                           {QStringLiteral("东村")}) {}
};

// Runs `act` on the table browser as soon as the next command opens it, then closes it.
void whenBrowserOpens(const std::function<void(TableBrowser&)>& act, bool* ran) {
    // Must be armed before the command. The zero timer fires once an event loop runs, which here
    // is the browser's own modal loop inside the blocking command; `ran` is captured as a pointer
    // and has to outlive that loop.
    QTimer::singleShot(0, [act, ran] {
        auto* browser = qobject_cast<TableBrowser*>(QApplication::activeModalWidget());
        // A failed check returns from the lambda alone, so `ran` stays false and the caller's own
        // QVERIFY(ran) stops the test.
        QVERIFY(browser);
        act(*browser);
        *ran = true;
        // Ends the modal loop, so that the waiting command can return to the test.
        browser->close();
    });
}

} // namespace

class MainWindowBrowserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modifyIdReordersTheLedgerThroughTheBrowser() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        TableEngine& e = run.session.engine;
        must(e.setCurrent(kLedgerAlias));
        for (const char* name : {"甲", "乙", "丙"})
            QVERIFY(e.append({{ledger::用户名称, QString::fromUtf8(name)},
                              {ledger::用户地址, QStringLiteral("东村")}}));
        QVERIFY(window.isCommandEnabled(CommandId::ModifyId));
        run.session.windowMode = WindowMode::GasLoss; // any other mode

        bool ran = false;
        whenBrowserOpens(
            [](TableBrowser& browser) {
                QCOMPARE(browser.mode(), WindowMode::IdReorder);
                QVERIFY(browser.finishMenu()->menuAction()->isVisible());
                QCOMPARE(browser.content().rows(), 3);
                auto* model = browser.grid()->model();
                model->setData(model->index(0, 3), QStringLiteral("3"));
                model->setData(model->index(1, 3), QStringLiteral("1"));
                model->setData(model->index(2, 3), QStringLiteral("2"));
                browser.updateLedgerIdsCommand();
            },
            &ran);
        window.runCommand(CommandId::ModifyId, CommandPlace::TreeMenu);
        QVERIFY(ran);
        QCOMPARE(run.dialogs.texts(Kind::Inform),
                 (QStringList{kIdReorderInfo, QStringLiteral("数据库已按用户ID排序完毕")}));
        QCOMPARE(run.ledgerNames(),
                 (QStringList{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("甲")}));
        QCOMPARE(run.session.windowMode, WindowMode::GasLoss);
        QVERIFY(!TableEngine::exists(run.folder.file(QStringLiteral("qd.kvr"))));
    }

    void theOwingButtonShowsItsListAndHides() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.writeList(QStringLiteral("qd1.kvr"),
                      {{QStringLiteral("用户编号"), FieldType::Text, 10},
                       {QStringLiteral("用户名称"), FieldType::Text, 20},
                       {QStringLiteral("用户欠费"), FieldType::Double, 0},
                       {QStringLiteral("上次数"), FieldType::Double, 0}},
                      {{{2, QStringLiteral("甲")}, {3, 12.5}, {4, 3.0}},
                       {{2, QStringLiteral("乙")}, {3, 7.5}, {4, 4.0}}});
        window.owingButton()->show();

        bool ran = false;
        whenBrowserOpens(
            [](TableBrowser& browser) {
                QCOMPARE(browser.mode(), WindowMode::OwingList);
                QCOMPARE(browser.content().rows(), 3);
                QCOMPARE(browser.content().text(3, 3), QStringLiteral("20"));
                QCOMPARE(browser.content().heading(4), QStringLiteral("上次表数"));
                // Every list the main window shows can be laid out as a print table.
                QAction* print = browser.menuItem(
                    {QStringLiteral("&F.文件"), QStringLiteral("&V.生成打印表格")});
                QVERIFY(print && print->isEnabled());
                print->trigger();
                auto* preview = browser.findChild<PrintPreviewWindow*>();
                QVERIFY(preview);
                QCOMPARE(preview->table()->cell(2, 3).text, QStringLiteral("日期：2008年10月25日"));
                QCOMPARE(preview->table()->cell(5, 2).text, QStringLiteral("乙"));
                QCOMPARE(preview->table()->cell(6, 2).text, QStringLiteral("合计"));
                QCOMPARE(preview->table()->cell(6, 3).text, QStringLiteral("20"));
            },
            &ran);
        window.owingButton()->click();
        QVERIFY(ran);
        QVERIFY(window.owingButton()->isHidden());
        QCOMPARE(run.session.engine.currentAlias(), kLedgerAlias);
    }
};

QTEST_MAIN(MainWindowBrowserTest)
#include "main_window_browser_test.moc"
