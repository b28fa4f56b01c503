/*
 * Computes late fees for one-customer ledgers at chosen times and checks the amount, the
 * explanation text and the copy kept in the session. A charge earns one hundredth of itself for
 * each day past its deadline, carried arrears likewise from the last payment date. computeLateFee
 * returns its fee and also writes it to session.currentLateFee. Handles that match no customer are
 * tried separately.
 */
#include "billing/billing_test_support.h"
#include "billing/late_fee.h"

namespace vt::test {
namespace {

struct LateFeeCase {
    const char* what;
    FieldValues record;
    QDateTime now;
    // In yuan; compared after conversion to whole fen.
    float fee;
    // One CRLF-ended line per term that earned a fee, empty when none did.
    const char16_t* explanation;
};

TEST(LateFee, TermsDaysAndExplanation) {
    const QString oct15 = QStringLiteral("2008年10月15日");
    // Days are calendar days, whatever the hour: 23:59 on the deadline is day 0, and 18:00 ten
    // days later counts 10. In the mixed case 15 September to 25 October is 40 days and 1
    // September to 25 October is 54, so 8 + 1 + 2.7 = 11.7. Each line's amount is rounded for
    // itself, but the fee comes from the unrounded terms: 0.18 and 0.68 are shown while 0.87 is
    // due.
    const LateFeeCase cases[] = {
        {"deadline day itself earns nothing",
         {{ledger::本费计, 10.0}, {ledger::最后交款日, oct15}},
         at(2008, 10, 15, 23, 59),
         0,
         u""},
        {"the day after counts one day",
         {{ledger::本费计, 10.0}, {ledger::最后交款日, oct15}},
         at(2008, 10, 16),
         0.1f,
         u"本  次抄表产生滞纳金 10 X 0.01 X 1 = 0.1\r\n"},
        {"ten days on",
         {{ledger::本费计, 35.5}, {ledger::最后交款日, oct15}},
         at(2008, 10, 25, 18),
         3.55f,
         u"本  次抄表产生滞纳金 35.5 X 0.01 X 10 = 3.55\r\n"},
        {"carried arrears on the payment day",
         {{ledger::上欠, 20.0}, {ledger::上次交费日, at(2008, 11, 3)}},
         at(2008, 11, 3, 16),
         0,
         u""},
        {"carried arrears ten days later",
         {{ledger::上欠, 20.0}, {ledger::上次交费日, at(2008, 11, 3)}},
         at(2008, 11, 13, 23),
         2,
         u"上  期欠费产生滞纳金 20 X 0.01 X 10 = 2\r\n"},
        {"arrears below one yuan earn nothing",
         {{ledger::上欠, 0.99}, {ledger::上次交费日, at(2008, 1, 1)}},
         at(2008, 11, 13),
         0,
         u""},
        {"arrears of one yuan",
         {{ledger::上欠, 1.0}, {ledger::上次交费日, at(2008, 11, 3)}},
         at(2008, 11, 13),
         0.1f,
         u"上  期欠费产生滞纳金 1 X 0.01 X 10 = 0.1\r\n"},
        {"no payment date (before 2007)", {{ledger::上欠, 50.0}}, at(2008, 11, 13), 0, u""},
        {"a deadline that is no date",
         {{ledger::本费计, 10.0}, {ledger::最后交款日, QStringLiteral("2008年2月30日")}},
         at(2008, 10, 25),
         0,
         u""},
        {"oldest charge on top, carried arrears last",
         {{ledger::本费计, 10.0},
          {ledger::最后交款日, oct15},
          {ledger::上一气费, 20.0},
          {ledger::最后交款日一, QStringLiteral("2008年9月15日")},
          {ledger::上欠, 5.0},
          {ledger::上次交费日, at(2008, 9, 1)}},
         at(2008, 10, 25),
         11.7f,
         u"上一次抄表产生滞纳金 20 X 0.01 X 40 = 8\r\n"
         u"本  次抄表产生滞纳金 10 X 0.01 X 10 = 1\r\n"
         u"上  期欠费产生滞纳金 5 X 0.01 X 54 = 2.7\r\n"},
        // 0.6805 + 0.1845 = 0.865 exactly: the sum rounds up once; summed in single
        // precision it fell just short of the half.
        {"two terms whose exact sum ends in half a fen",
         {{ledger::本费计, 13.61},
          {ledger::最后交款日, oct15},
          {ledger::上一气费, 6.15},
          {ledger::最后交款日一, QStringLiteral("2008年10月17日")}},
         at(2008, 10, 20),
         0.87f,
         u"上一次抄表产生滞纳金 6.15 X 0.01 X 3 = 0.18\r\n"
         u"本  次抄表产生滞纳金 13.61 X 0.01 X 5 = 0.68\r\n"},
        {"all five earlier charges",
         {{ledger::上二气费, 1.0},
          {ledger::最后交款日二, oct15},
          {ledger::上三气费, 2.0},
          {ledger::最后交款日三, oct15},
          {ledger::上四气费, 3.0},
          {ledger::最后交款日四, oct15},
          {ledger::上五气费, 4.0},
          {ledger::最后交款日五, oct15}},
         at(2008, 10, 25),
         1,
         u"上五次抄表产生滞纳金 4 X 0.01 X 10 = 0.4\r\n"
         u"上四次抄表产生滞纳金 3 X 0.01 X 10 = 0.3\r\n"
         u"上三次抄表产生滞纳金 2 X 0.01 X 10 = 0.2\r\n"
         u"上二次抄表产生滞纳金 1 X 0.01 X 10 = 0.1\r\n"},
    };
    for (const LateFeeCase& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerFolder folder;
        folder.addCustomer(QStringLiteral("张三"), QStringLiteral("1"), c.record);
        // A stale 99 yuan, so that the check of currentLateFee below fails unless the call
        // overwrites it, also with zero.
        folder.session.currentLateFee = Fen::fromFen(9900);
        const LateFee result = computeLateFee(folder.session, folder.ledgerRecord(1), c.now);
        EXPECT_EQ(result.fee.fen(), Fen::fromYuan(c.fee).fen());
        EXPECT_EQ(result.explanation, QString::fromUtf16(c.explanation));
        EXPECT_EQ(folder.session.currentLateFee, result.fee);
    }
}

// No customer, or a handle whose identity is not the record's at its number: no fee, whatever
// the record there owes.
TEST(LateFee, AHandleOfNoCustomerGivesNoFee) {
    LedgerFolder folder;
    folder.addCustomer(
        QStringLiteral("张三"), QStringLiteral("1"),
        {{ledger::本费计, 10.0}, {ledger::最后交款日, QStringLiteral("2008年10月15日")}});
    // Numbers start at 1 and the folder holds one record, so 0 and 2 lie just outside; the third
    // handle has a valid number and only its identity is wrong.
    for (const LedgerRecord handle :
         {LedgerRecord{0, 0}, LedgerRecord{2, 0}, LedgerRecord{1, 0x5eed}}) {
        SCOPED_TRACE(handle.number);
        // Set again on each pass, since the call before has cleared it.
        folder.session.currentLateFee = Fen::fromFen(500);
        const LateFee result = computeLateFee(folder.session, handle, at(2008, 10, 25));
        EXPECT_TRUE(result.fee.isZero());
        EXPECT_TRUE(result.explanation.isEmpty());
        EXPECT_TRUE(folder.session.currentLateFee.isZero());
    }
    // The same record and day with a proper handle do earn a fee, 10 x 0.01 x 10 = 1, so the zeros
    // above come from the handles.
    EXPECT_TRUE(
        computeLateFee(folder.session, folder.ledgerRecord(1), at(2008, 10, 25)).fee.isPositive());
}

} // namespace
} // namespace vt::test
