// The batch commands through the main window: the price adjustment over the ledger, a meter
// replaced and a reading cancelled from the tree's menu, the new-year carry-over (also through
// the real dialogs, in the running program), and the role rule that keeps operators away from
// them.
#include "app/login.h"
#include "backup/closing_procedure.h"
#include "billing/meter_reading.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "support/modal_answerer.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
#include "support/watching_dialogs.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

using test::WatchingDialogs;

struct Run : test::ProgramRunOf<WatchingDialogs> {
    Run() : ProgramRunOf(kAdministratorRole, QDateTime(QDate(2026, 12, 13), QTime(15, 30))) {}
    // Three customers at 0.95 yuan, appended once the window has opened the ledger.
    void addCustomers() {
        TableEngine& engine = session.engine;
        must(engine.setCurrent(kLedgerAlias));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(engine.append({{ledger::用户名称, QStringLiteral("用户%1").arg(i)},
                                   {ledger::用户编号, QString::number(i)},
                                   {ledger::生价, 0.95f},
                                   {ledger::营价, 2.5f},
                                   {ledger::本年已交, 50.0},
                                   {ledger::本次表数, 300.0}}));
    }
    QVariant read(int record, int field) {
        must(session.engine.setCurrent(kLedgerAlias));
        session.engine.goTo(record);
        return session.engine.read(field);
    }
};

} // namespace

class MainWindowBatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchesThroughTheMenus() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.addCustomers();
        run.session.returnPosition = 2;

        run.dialogs.answerNumber(0.95).answerNumber(1.05).answerYes();
        window.runCommand(CommandId::AdjustPrices, CommandPlace::Menu);
        for (int record = 1; record <= 3; ++record)
            QCOMPARE(run.read(record, ledger::生价).toFloat(), 1.05f);
        QCOMPARE(run.read(1, ledger::营价).toFloat(), 2.5f);
        QVERIFY(run.dialogs.texts(Kind::Inform)
                    .last()
                    .startsWith(QStringLiteral(
                        "调整完毕!共有 3 户用气价格被调整 \n操作前的数据已备份在 12\\")));
        QCOMPARE(QDir(run.folder.file(QStringLiteral("12"))).entryList(QDir::Files).size(), 1);
        // Back on the return position, its fee preview shown.
        QCOMPARE(window.grid()->sheet().text(3, 2), QStringLiteral("用户2"));

        // A right click on 用户3, then the meter is replaced.
        Q_EMIT window.treeContextRequested(3);
        run.dialogs.answerYes();
        window.runCommand(CommandId::ReplaceMeter, CommandPlace::TreeMenu);
        QCOMPARE(run.read(3, ledger::本次表数).toDouble(), 0.0);
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(), QStringLiteral("已换新表"));

        // A reading of 用户1, cancelled from the tree's menu.
        ScriptedDialogs quiet;
        QCOMPARE(postMeterReading(run.session, run.ledgerRecord(1),
                                  {QStringLiteral("用户1"), QStringLiteral("320"),
                                   QStringLiteral("300"), QStringLiteral("20261213")},
                                  quiet, run.clock)
                     .result,
                 ReadingOutcome::Result::Posted);
        QCOMPARE(run.read(1, ledger::本次表数).toDouble(), 320.0);
        Q_EMIT window.treeContextRequested(1);
        run.dialogs.answerYes();
        window.runCommand(CommandId::CancelReading, CommandPlace::TreeMenu);
        QCOMPARE(run.read(1, ledger::本次表数).toDouble(), 300.0);
        QCOMPARE(window.grid()->sheet().text(3, 2), QStringLiteral("用户1"));

        run.dialogs.answerYes();
        window.runCommand(CommandId::NewYearCarryOver, CommandPlace::Menu);
        QCOMPARE(run.read(2, ledger::本年已交).toDouble(), 0.0);
        QVERIFY(window.isVisible());
        QVERIFY(window.grid()->isVisible());
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QCOMPARE(run.dialogs.progressAtQuestions, 0);
    }

    // The carry-over hides the main window while it works. Its question and messages are real
    // message boxes here, answered in the program's running event loop; closing them must not end
    // the program: afterwards the window is back, and closing it runs the closing procedure.
    void newYearCarryOverKeepsTheProgramRunning_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("paidThisYear");
        QTest::newRow("carried over") << QStringLiteral("是") << QStringLiteral("结转完毕") << 0.0;
        QTest::newRow("not carried over")
            << QStringLiteral("否") << QStringLiteral("没有结转") << 50.0;
    }

    void newYearCarryOverKeepsTheProgramRunning() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(double, paidThisYear);
        Run run;
        QtDialogs dialogs;
        MainWindow window(run.session, dialogs, run.clock);
        window.prepare();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        run.addCustomers();

        // The question and its result, then the daily archive (No) and the farewell.
        test::ModalAnswerer answerer(
            {answer, QStringLiteral("确定"), QStringLiteral("否"), QStringLiteral("确定")});
        QObject steps; // the steps go with it should the program end before they run
        bool shownAgain = false;
        bool runningAfterwards = false;
        double paid = -1;
        QTimer::singleShot(0, &steps, [&] {
            window.menuCommand({QStringLiteral("其他功能"), QStringLiteral("新年结转")})->trigger();
            shownAgain = window.isVisible() && window.grid()->isVisible();
            paid = run.read(2, ledger::本年已交).toDouble();
            QTimer::singleShot(0, &steps, [&] {
                runningAfterwards = true;
                window.close();
            });
        });
        QCOMPARE(QCoreApplication::exec(), 0);

        QVERIFY(runningAfterwards);
        QVERIFY(shownAgain);
        QCOMPARE(paid, paidThisYear);
        QCOMPARE(answerer.texts().size(), 4);
        QVERIFY(answerer.texts()[1].startsWith(message));
        QCOMPARE(answerer.texts()[2], kDailyArchiveQuestion);
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(run.session.closingDone);
    }

    void operatorsCannotRunThem() {
        Run run;
        run.session.roleName = kOperatorOneRole;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        for (const CommandId id :
             {CommandId::AdjustPrices, CommandId::ChangeAccountManager, CommandId::NewYearCarryOver,
              CommandId::ReplaceMeter, CommandId::CancelReading})
            QVERIFY(!window.isCommandEnabled(id));
    }
};

QTEST_MAIN(MainWindowBatchTest)
#include "main_window_batch_test.moc"
