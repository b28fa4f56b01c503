// The day's accounts through the main window: the daily summary and the general ledger in the
// report text box, the owing and prepaid lists, the village summary and the batch settlement
// with its receipts.
#include "app/login.h"
#include "billing/batch_settlement.h"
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
#include "support/modal_answerer.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/report_text_box.h"
#include "ui/table_browser.h"
#include "ui/village_tree_model.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vt;
using vt::test::whenOpen;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run : test::ProgramRun {
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(QDate(2008, 10, 25), QTime(10, 0)),
                           {QStringLiteral("东村"), QStringLiteral("西村")}) {
        // 张三 paid today and owes 35.6; 李四 owes 12.2; 王五 has paid in advance.
        const QDateTime today(QDate(2008, 10, 25), QTime());
        test::LedgerBuilder(folder.path())
            .customer({{ledger::用户名称, QStringLiteral("张三")},
                       {ledger::用户地址, QStringLiteral("东村1号")},
                       {ledger::用户欠费, 35.6},
                       {ledger::上次交费日, today},
                       {ledger::已交气费, 20.0},
                       {ledger::经办员, kAdministratorRole}})
            .customer({{ledger::用户名称, QStringLiteral("李四")},
                       {ledger::用户地址, QStringLiteral("东村2号")},
                       {ledger::用户欠费, 12.2}})
            .customer({{ledger::用户名称, QStringLiteral("王五")},
                       {ledger::用户地址, QStringLiteral("西村1号")},
                       {ledger::用户欠费, -8.0}});
    }
};

// Scripted answers, except that the settlement's confirmation is the real message box.
class RealConfirmation : public ScriptedDialogs {
public:
    bool askYesNoDefaultNo(const QString& text, const QString& title) override {
        asked << text;
        return QtDialogs().askYesNoDefaultNo(text, title);
    }
    QStringList asked;
};

double balance(Session& session, int record) {
    must(session.engine.setCurrent(kLedgerAlias));
    session.engine.goTo(record);
    return session.engine.read(ledger::用户欠费).toDouble();
}

} // namespace

class MainWindowAccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dailySummaryTakesTheGridsPlaceUntilACustomerIsPicked() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QVERIFY(!window.reportShown());
        window.runCommand(CommandId::DailySummary, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        QVERIFY(window.grid()->isHidden());
        QCOMPARE(window.reportBox()->accessibleName(), QStringLiteral("报表"));
        QVERIFY(window.reportBox()->isReadOnly());
        const QString text = window.reportBox()->reportText();
        QVERIFY(text.startsWith(
            QStringLiteral("2008年10月25日收费情况如下\r\n\r\n张三  交费金额:20 ")));
        QVERIFY(window.reportBox()->toPlainText().contains(QStringLiteral("\n张三")));
        QVERIFY(!window.reportBox()->toPlainText().contains(u'\r'));

        Q_EMIT window.treeItemChosen(2);
        QVERIFY(!window.reportShown());
        QVERIFY(!window.grid()->isHidden());
    }

    void generalLedgerShowsTheListButtons() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QVERIFY(window.owingButton()->isHidden());
        window.runCommand(CommandId::GeneralLedger, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("\r\n    用户总户数为3 户")));
        QVERIFY(!window.owingButton()->isHidden());
        QVERIFY(!window.prepaidButton()->isHidden());

        int rows = 0;
        WindowMode mode = WindowMode::None;
        whenOpen<TableBrowser>([&](TableBrowser& list) {
            rows = list.content().rows();
            mode = run.session.windowMode;
            list.reject();
        });
        window.owingButton()->click();
        QCOMPARE(rows, 3); // the heading and two owing customers
        QCOMPARE(mode, WindowMode::OwingList);
        whenOpen<TableBrowser>([&](TableBrowser& list) {
            rows = list.content().rows();
            mode = run.session.windowMode;
            list.reject();
        });
        window.prepaidButton()->click();
        QCOMPARE(rows, 2);
        QCOMPARE(mode, WindowMode::PrepaidList);
    }

    void villageSummaryTakesTheClickedVillage() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // A customer of 东村 is selected: its village is summed up.
        QVERIFY(window.selectTreeValue(2));
        window.runCommand(CommandId::VillageSummary, CommandPlace::TreeMenu);
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("\r\n    东村 组 户数为2 户")));
    }

    void batchSettlementLaysOutAndSavesEachReceipt() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);
        const QString pdf = run.folder.file(QStringLiteral("票据.pdf"));
        // The count, confirmed; the receipts as PDF files; both viewed.
        run.dialogs.answerInteger(3).answerYes().answerNo().answerFile(pdf).answerYes().answerYes();
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QCOMPARE(run.dialogs.texts(Kind::AskYesNoDefaultNo).size(), 1);
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo), QStringList(2, kBatchViewingQuestion));
        QVERIFY(
            run.dialogs.texts(Kind::Inform)
                .last()
                .startsWith(QStringLiteral("张三(含)以下至王五(含)有2户欠费整数部分现已全部结清")));
        QVERIFY(QFile::exists(run.folder.file(QStringLiteral("票据-001.pdf"))));
        QVERIFY(QFile::exists(run.folder.file(QStringLiteral("票据-002.pdf"))));
        QVERIFY(!QFile::exists(run.folder.file(QStringLiteral("票据-003.pdf"))));
        // The grid shows the last receipt: 李四's 12 yuan.
        QVERIFY(!window.reportShown());
        QCOMPARE(window.grid()->sheet().text(8, 7), QStringLiteral("12"));
        QVERIFY(qAbs(balance(run.session, 1) - 0.6) < 1e-9);
        QVERIFY(qAbs(balance(run.session, 2) - 0.2) < 1e-9);
        QCOMPARE(balance(run.session, 3), -8.0);
        QCOMPARE(run.session.windowMode, WindowMode::BatchReceipt);
    }

    // The clerk's habit of pressing Enter on the question books nothing: No is its default.
    void enterOnTheSettlementQuestionBooksNothing() {
        Run run;
        RealConfirmation dialogs;
        MainWindow window(run.session, dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);
        dialogs.answerInteger(3);
        bool answeredByEnter = false;
        QTimer::singleShot(0, [&answeredByEnter] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            answeredByEnter = !box->isVisible();
            if (!answeredByEnter)
                box->reject();
        });
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        QVERIFY(answeredByEnter);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(balance(run.session, 1), 35.6);
        QCOMPARE(balance(run.session, 2), 12.2);
        QVERIFY(dialogs.texts(Kind::Inform).isEmpty());
        QVERIFY(dialogs.texts(Kind::AskYesNo).isEmpty());
    }

    void batchSettlementCancelledChangesNothing() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(2);
        run.dialogs.answerCancel();
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        QCOMPARE(balance(run.session, 2), 12.2);
        QVERIFY(run.dialogs.texts(Kind::Inform).isEmpty());
    }
};

QTEST_MAIN(MainWindowAccountsTest)
#include "main_window_accounts_test.moc"
