#include "billing/billing_test_support.h"
#include "billing/payment.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Three customers; the one at `record` pays 60 of its 100 and is then cancelled.
struct CancelRun {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};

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
    QList<QList<QVariant>> all() {
        QList<QList<QVariant>> records;
        for (int i = 1; i <= folder.session.engine.recordCount(); ++i)
            records << folder.record(i);
        return records;
    }
    void pay(int record) {
        folder.goTo(record);
        ASSERT_EQ(postPayment(folder.session, {QStringLiteral("60"), QStringLiteral("60")},
                              PaymentTrigger::OkButton, dialogs, clock)
                      .result,
                  PaymentOutcome::Result::Posted);
    }
    bool cancel(int record) {
        folder.goTo(record);
        return cancelPayment(folder.session, dialogs, clock);
    }
};

TEST(CancelPayment, RestoresTheRecordInPlaceForFirstMiddleAndLast) {
    for (int record = 1; record <= 3; ++record) {
        SCOPED_TRACE(record);
        CancelRun run;
        const auto before = run.all();
        run.pay(record);
        ASSERT_NE(run.all(), before);
        run.dialogs.answerYes();
        EXPECT_TRUE(run.cancel(record));
        EXPECT_EQ(run.all(), before);
        EXPECT_EQ(run.folder.session.engine.recordNumber(), record);
        const QStringList asked = run.dialogs.texts(Kind::AskYesNo);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(QStringLiteral("注意:检测到备份文件为")));
        EXPECT_TRUE(asked.first().endsWith(
            QStringLiteral(
                ",您欲将用户 用户%1 的数据恢复到本次收费以前状态?别忘了重新收费哦 ＾＿＾")
                .arg(record)));
        // The copy stays: a second cancel restores the same state again.
        run.dialogs.answerYes();
        EXPECT_TRUE(run.cancel(record));
        EXPECT_EQ(run.all(), before);
    }
}

TEST(CancelPayment, NoCopyOrNoLeavesTheLedgerAlone) {
    CancelRun run;
    const auto before = run.all();
    EXPECT_FALSE(run.cancel(2));
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                         "请确认刚才该用户是否已交费")});
    run.pay(2);
    const auto paid = run.all();
    run.dialogs.answerNo();
    EXPECT_FALSE(run.cancel(2));
    EXPECT_EQ(run.all(), paid);
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
    EXPECT_NE(paid, before);
}

TEST(CancelPayment, ACopyOfAnotherCustomerOfTheSameNameIsRefused) {
    CancelRun run;
    run.folder.addCustomer(QStringLiteral("用户1"), QStringLiteral("9"), {{ledger::用户欠费, 5.0}});
    run.pay(1);
    run.pay(4); // replaces the copy of the name 用户1
    const auto before = run.all();
    run.dialogs.answerYes();
    EXPECT_FALSE(run.cancel(1));
    EXPECT_EQ(run.dialogs.texts(Kind::Inform).last(),
              QStringLiteral("失败!检测到交费备份的用户编号不符,可能存在同名用户备份"));
    EXPECT_EQ(run.all(), before);
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 1);
    EXPECT_EQ(run.folder.session.engine.currentAlias(), kLedgerAlias);
    EXPECT_FALSE(run.folder.session.engine.isOpen(QStringLiteral("xdgja")));
}

} // namespace
} // namespace vt::test
