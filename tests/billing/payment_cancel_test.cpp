/*
 * Runs a payment and then its cancellation on a ledger in a folder, and checks that the record
 * comes back whole and that the refused cancels change nothing. The tests build a fresh CancelRun,
 * take a snapshot with folder.records(), act, and compare. The payment makes the copy that a
 * cancel restores from, so a cancel before pay() has nothing to put back. An answer has to be
 * queued in the dialogs before the cancel that will ask for it.
 */
#include "billing/billing_test_support.h"
#include "billing/payment.h"
#include "billing/undo_copy.h"
#include "store/log_file.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Three customers; the one at `record` pays 60 of its 100 and is then cancelled.
struct CancelRun {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};

    // The balances are 100, 200 and 300, so a restore that lands on the wrong record shows up when
    // all records are compared.
    CancelRun() {
        for (int i = 1; i <= 3; ++i)
            folder.addCustomer(QStringLiteral("用户%1").arg(i), QString::number(i),
                               {{ledger::用户欠费, 100.0 * i},
                                {ledger::本费计, 50.0},
                                {ledger::最后交款日, QStringLiteral("2008年10月15日")},
                                {ledger::本次表数, 80.0},
                                {ledger::备, QStringLiteral("旧交费\r\n")},
                                {ledger::分月止码, QStringLiteral("旧抄表\r\n")}});
    }
    // ASSERT_EQ leaves only this helper when it fails; the calling test goes on, with the failure
    // recorded.
    void pay(int record) {
        ASSERT_EQ(postPayment(folder.session, folder.ledgerRecord(record),
                              {QStringLiteral("60"), QStringLiteral("60")},
                              PaymentTrigger::OkButton, dialogs, clock)
                      .result,
                  PaymentOutcome::Result::Posted);
    }
    bool cancel(int record) {
        return cancelPayment(folder.session, folder.ledgerRecord(record), dialogs, clock);
    }
};

TEST(CancelPayment, RestoresTheRecordInPlaceForFirstMiddleAndLast) {
    for (int record = 1; record <= 3; ++record) {
        SCOPED_TRACE(record);
        CancelRun run;
        const auto before = run.folder.records();
        run.pay(record);
        // Without this check a payment that changed nothing would let the restore below pass
        // without restoring anything.
        ASSERT_NE(run.folder.records(), before);
        expectCancelPutsBack(
            run.folder, run.dialogs, record, before, [&] { return run.cancel(record); },
            QStringLiteral("注意:检测到备份文件为"),
            QStringLiteral(
                ",您欲将用户 用户%1 的数据恢复到本次收费以前状态?别忘了重新收费哦 ＾＿＾")
                .arg(record));
    }
}

TEST(CancelPayment, NoCopyOrNoLeavesTheLedgerAlone) {
    CancelRun run;
    const auto before = run.folder.records();
    // No payment has been made yet, so the cancel ends with the message and no answer needs to be
    // queued.
    EXPECT_FALSE(run.cancel(2));
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                         "请确认刚才该用户是否已交费")});
    run.pay(2);
    const auto paid = run.folder.records();
    run.dialogs.answerNo();
    EXPECT_FALSE(run.cancel(2));
    // Compared with the state after the payment, not before it: a No keeps the payment booked.
    EXPECT_EQ(run.folder.records(), paid);
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
    EXPECT_NE(paid, before);
}

// Two customers of one name (without numbers, or of one number) each have their own copy: a
// cancel puts back the record it is asked for, from that record's copy, and leaves the other.
TEST(CancelPayment, TwoCustomersOfOneNameEachGetTheirOwnRecordBack) {
    // An empty number and a shared number 5 both leave name and number unable to tell the two
    // records apart.
    for (const QString& number : {QString(), QStringLiteral("5")}) {
        SCOPED_TRACE(number.toStdString());
        CancelRun run;
        run.folder.goTo(1);
        ASSERT_TRUE(run.folder.session.engine.modify(
            {{ledger::用户名称, QStringLiteral("张三")}, {ledger::用户编号, number}}));
        // Becomes record 4. Its balance, reading and address differ from record 1, so a mixed-up
        // copy would be noticed.
        run.folder.addCustomer(QStringLiteral("张三"), number,
                               {{ledger::用户欠费, 400.0},
                                {ledger::本次表数, 5100.0},
                                {ledger::用户地址, QStringLiteral("西山4号")}});
        expectEachCancelTakesItsOwnCopy(
            run.folder, run.dialogs, [&](int record) { run.pay(record); },
            [&](int record) { return run.cancel(record); });
    }
}

// A copy that an earlier build named after the customer, when another customer of that name
// can have made it, is no copy of this customer: the cancel finds none.
TEST(CancelPayment, ANamedCopyThatMayBeAnotherCustomersIsNotFound) {
    CancelRun run;
    TableEngine& engine = run.folder.session.engine;
    run.folder.addCustomer(QStringLiteral("用户1"), QString(), {{ledger::用户欠费, 5.0}});
    run.folder.goTo(1);
    // With its number emptied, record 1 matches record 4 in both name and number.
    ASSERT_TRUE(engine.modify({{ledger::用户编号, QString()}}));
    // The copy is written from the current record, so the engine must stand on record 4 before
    // replaceWithCurrentRecord.
    run.folder.goTo(4);
    ASSERT_TRUE(QDir().mkpath(run.folder.file(kPaymentUndoFolder)));
    ASSERT_TRUE(engine.replaceWithCurrentRecord(
        QDir(run.folder.file(kPaymentUndoFolder))
            .filePath(namedUndoCopyFileName(QStringLiteral("用户1"))),
        run.folder.file(kPaymentUndoFolder + QStringLiteral("/~work.kvr"))));
    const auto before = run.folder.records();
    // A Yes is ready so that a cancel which wrongly accepted the copy would go through and change
    // the records. The empty AskYesNo list below shows that it was never used.
    run.dialogs.answerYes();
    EXPECT_FALSE(run.cancel(1));
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                         "请确认刚才该用户是否已交费")});
    EXPECT_TRUE(run.dialogs.texts(Kind::AskYesNo).isEmpty());
    EXPECT_EQ(run.folder.records(), before);
    // The search must also leave the engine as it was: on record 1, with the ledger as the current
    // table and no extra table open.
    EXPECT_EQ(engine.recordNumber(), 1);
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_FALSE(engine.isOpen(QStringLiteral("xdgja")));
}

TEST(CancelPayment, TheLogNamesTheCustomerTheReceiptAndTheAmounts) {
    CancelRun run;
    run.pay(1);
    // Taken after the payment, so that mid() below yields just what the cancel adds.
    const QString logBefore = run.folder.session.logText;
    run.dialogs.answerYes();
    ASSERT_TRUE(run.cancel(1));
    // The balance went from 100 to 40 with the payment of 60, and the line gives both ends of the
    // way back. The receipt number is all zeros because the folder had no number file.
    EXPECT_EQ(run.folder.session.logText.mid(logBefore.size()),
              logLine(QStringLiteral("用户用户1取消交费:收据编号00000000,气费60元,滞纳金0元,"
                                     "欠费由40元恢复为100元"),
                      run.clock.now()));
    EXPECT_TRUE(loadLog(run.folder.path()).endsWith(run.folder.session.logText));
    // Nothing is logged when nothing is cancelled.
    run.dialogs.answerNo();
    EXPECT_FALSE(run.cancel(1));
    EXPECT_FALSE(run.cancel(2));
    // One line break means one line: the successful cancel, and nothing from the two that returned
    // false.
    EXPECT_EQ(run.folder.session.logText.mid(logBefore.size()).count(u'\n'), 1);
}

} // namespace
} // namespace vt::test
