/*
 * Checks the exact text dailySummary builds from the ledger's latest-payment fields. Tests fill a
 * PaymentDay through paid(), or post and cancel real payments, then summarise 3 November 2008.
 * Texts are compared character by character, so spacing and line ends count as part of the result.
 */
#include "billing/payment.h"
#include "reports/daily_summary.h"
#include "reports/reports_test_support.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

const QString kHeader = QStringLiteral("2008年11月3日收费情况如下\r\n\r\n");

// Each part brings its own leading blank line, so with no payers the first subtotal follows
// straight after the header.
QString subtotals(const QString& one, const QString& two, const QString& admin,
                  const QString& total) {
    return QStringLiteral("\r\n\r\n操作员一小计:") + one + QStringLiteral("\r\n\r\n操作员二小计:") +
           two + QStringLiteral("\r\n\r\n管 理 员  小计:") + admin +
           QStringLiteral("\r\n\r\n合计:") + total;
}

const QString kZero = QStringLiteral("0元  共:0户  滞纳金:0元");

TEST(DailySummary, NoPaymentTodayGivesHeaderAndZeroSubtotals) {
    PaymentDay day;
    // The amounts are not zero, so a payment let through from the day before would show in the
    // subtotals.
    day.paid(QStringLiteral("昨天"), at(2008, 11, 2), 50, 1, QStringLiteral("管理员"));
    EXPECT_EQ(dailySummary(day.folder.session, day.today),
              kHeader + subtotals(kZero, kZero, kZero, kZero));
}

TEST(DailySummary, ListsTodaysPayersAndSumsByRole) {
    PaymentDay day;
    // With five customers added, position 2 is not the last record, so the closing check can tell
    // a real return from staying at the end.
    day.folder.session.returnPosition = 2;
    day.paid(QStringLiteral("甲"), at(2008, 11, 3), 50, 0.1f, QStringLiteral("操作员一"));
    // Same day number, one month earlier: the whole date must match, not just the day.
    day.paid(QStringLiteral("乙"), at(2008, 10, 3), 70, 0, QStringLiteral("操作员一"));
    day.paid(QStringLiteral("丙"), at(2008, 11, 3), 30.5, 0.2f, QStringLiteral("操作员一"));
    day.paid(QStringLiteral("丁"), at(2008, 11, 3), 80, 1.35f, QStringLiteral("管理员"));
    // This role has no subtotal. It gets a line, but its 10 is left out of the total too: 80.5 +
    // 80 = 160.5 for 3 payers, late fees 0.3 + 1.35 = 1.65.
    day.paid(QStringLiteral("戊"), at(2008, 11, 3), 10, 0, QStringLiteral("会计"));
    const QString text = dailySummary(day.folder.session, day.today);
    EXPECT_EQ(text, kHeader +
                        QStringLiteral("甲  交费金额:50 滞纳金:0.1元  经办人:操作员一\r\n"
                                       "丙  交费金额:30.5 滞纳金:0.2元  经办人:操作员一\r\n"
                                       "丁  交费金额:80 滞纳金:1.35元  经办人:管理员\r\n"
                                       "戊  交费金额:10 滞纳金:0元  经办人:会计\r\n") +
                        subtotals(QStringLiteral("80.5元  共:2户  滞纳金:0.3元"), kZero,
                                  QStringLiteral("80元  共:1户  滞纳金:1.35元"),
                                  QStringLiteral("160.5元  共:3户  滞纳金:1.65元")));
    // The ledger goes back to the return position.
    EXPECT_EQ(day.folder.session.engine.recordNumber(), 2);
}

// A day's takings beyond seven digits still add up to the fen.
TEST(DailySummary, LargeSumsAreExactToTheFen) {
    PaymentDay day;
    // Floats near 100000 are 1/128 apart, so a float sum could not hold the .01 of 66666.67 +
    // 33333.34 exactly.
    day.paid(QStringLiteral("甲"), at(2008, 11, 3), 66666.67, 0.1f, QStringLiteral("管理员"));
    day.paid(QStringLiteral("乙"), at(2008, 11, 3), 33333.34, 0.2f, QStringLiteral("管理员"));
    const QString total = QStringLiteral("100000.01元  共:2户  滞纳金:0.3元");
    EXPECT_TRUE(dailySummary(day.folder.session, day.today)
                    .endsWith(subtotals(kZero, kZero, total, total)));
}

// Two payments of one customer in a day: one line with the day's total, under the role of the
// last; a cancelled payment is gone from the summary with the record it restored.
TEST(DailySummary, FollowsPostedAndCancelledPayments) {
    PaymentDay day;
    Session& session = day.folder.session;
    day.folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"),
                           {{ledger::用户欠费, 100.0}, {ledger::本次表数, 10.0}});
    FixedClock clock(at(2008, 11, 3, 9));
    ScriptedDialogs dialogs;
    // `role` takes a payment of `fee` from customer 1, in as much cash
    const auto pay = [&](const QString& role, const QString& fee) {
        // postPayment takes no role argument; the role recorded with the payment comes from the
        // session, so it is set before each call.
        session.roleName = role;
        return postPayment(session, day.folder.ledgerRecord(1), {fee, fee},
                           PaymentTrigger::OkButton, dialogs, clock)
            .result;
    };
    ASSERT_EQ(pay(QStringLiteral("操作员一"), QStringLiteral("50")),
              PaymentOutcome::Result::Posted);
    ASSERT_EQ(pay(QStringLiteral("管理员"), QStringLiteral("30")), PaymentOutcome::Result::Posted);
    // 50 + 30 = 80 counts as one payer, and operator one's subtotal stays zero although that role
    // took the first 50.
    EXPECT_EQ(dailySummary(session, day.today),
              kHeader + QStringLiteral("张三  交费金额:80 滞纳金:0元  经办人:管理员\r\n") +
                  subtotals(kZero, kZero, QStringLiteral("80元  共:1户  滞纳金:0元"),
                            QStringLiteral("80元  共:1户  滞纳金:0元")));

    // The answer must be queued before cancelPayment puts its question.
    dialogs.answerYes();
    ASSERT_TRUE(cancelPayment(session, day.folder.ledgerRecord(1), dialogs, clock));
    // The space after 50 keeps longer amounts such as 500 from matching.
    EXPECT_TRUE(dailySummary(session, day.today).contains(QStringLiteral("张三  交费金额:50 ")));
}

TEST(DailySummary, ReportsProgressToTheEnd) {
    PaymentDay day;
    for (int i = 0; i < 3; ++i)
        day.paid(QString::number(i), at(2008, 11, 3), 1, 0, QStringLiteral("管理员"));
    QList<std::pair<int, int>> calls;
    dailySummary(day.folder.session, day.today, [&](int done, int total) {
        calls.append({done, total});
    });
    // Stops here on an empty list, because last() needs an element.
    ASSERT_FALSE(calls.isEmpty());
    // Only the final call is fixed; how often progress is reported in between is left open.
    EXPECT_EQ(calls.last(), std::pair(3, 3));
}

} // namespace
} // namespace vt::test
