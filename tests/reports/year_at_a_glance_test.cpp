/*
 * Checks how a year's gas volumes, gas fees and late fees are gathered month by month from the
 * texts kept for each customer. The first test feeds reading records and payment journals straight
 * to addCustomerYear, the second sums a small ledger through yearAtAGlance with and without a
 * group, and the third lets the real payment, cancellation and batch code write the journals
 * first. All three end in expectMonths, which compares all twelve months.
 */
#include "billing/batch_settlement.h"
#include "billing/billing_test_support.h"
#include "billing/payment.h"
#include "reports/year_at_a_glance.h"
#include "support/fixed_clock.h"
#include "support/reading_record_text.h"

#include <map>

namespace vt::test {
namespace {

using Months = std::map<int, std::tuple<double, const char*, const char*>>;

// Closes each journal entry, and stands between readings in one of the cases.
const QString kRule = QStringLiteral("-----------------------------------------\r\n");

// A journal entry as the counter writes it: the date opens the line and the balance still owed
// follows the meter figures. The amounts are plain text so that a case can pass one that does not
// parse, such as "abc".
QString counterEntry(const char* date, const char* fee, const char* lateFee) {
    return QString::fromUtf8(date) + QStringLiteral("交气费:") + QString::fromUtf8(fee) +
           QStringLiteral("元 滞纳金:") + QString::fromUtf8(lateFee) +
           QStringLiteral(" 气表数 10-30 本次交费后尚结欠0元 经办人:管理员\r\n") + kRule;
}

// The batch settlement's form of an entry, which is indented by six blanks and names no remaining
// balance. The reader has to accept both forms.
QString batchEntry(const char* date, const char* fee, const char* lateFee) {
    return QStringLiteral("      ") + QString::fromUtf8(date) + QStringLiteral("交气费:") +
           QString::fromUtf8(fee) + QStringLiteral("元 滞纳金:") + QString::fromUtf8(lateFee) +
           QStringLiteral(" 气表数 50-90 经办人:管理员\r\n") + kRule;
}

Fen yuan(const char* text) {
    // The parse result is dereferenced unchecked, so the text must be a valid amount. Only the
    // expected figures of the tables go through here.
    return *Fen::parse(QString::fromUtf8(text));
}

// Every month of `year` against `expected` (month → volume, gas fees, late fees; months left out
// hold nothing).
void expectMonths(const YearAtAGlance& year, const Months& expected) {
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // Months are numbered from 1 in the expectations and indexed from 0 in the array.
        const MonthFigures& figures = year.months[month - 1];
        const auto it = expected.find(month);
        // A month without an expectation is compared with zeros and not skipped, so a figure that
        // lands in the wrong month fails twice: where it is missing and where it turned up.
        const auto [volume, gasFees, lateFees] =
            it == expected.end() ? std::make_tuple(0.0, "0", "0") : it->second;
        // Volumes are held as whole thousandths, so 10.5 becomes 10500. The cast cuts off any
        // fraction, which does no harm while the expected volumes are multiples of 0.5, exact in
        // binary.
        EXPECT_EQ(figures.volume, qint64(volume * 1000));
        EXPECT_EQ(figures.gasFees, yuan(gasFees));
        EXPECT_EQ(figures.lateFees, yuan(lateFees));
    }
}

// One customer's reading record and journal, month by month.
TEST(YearAtAGlance, PutsEachReadingAndPaymentIntoItsMonthOfTheYear) {
    struct Case {
        const char* what;
        QString readings;
        QString journal;
        Months expected;
    };
    const QString& header = kReadingRecordHeader;
    // A reading's volume is its closing figure less its opening one. In the second case March gets
    // 30.5 - 10.5 = 20 and 35 - 30.5 = 4.5, together 24.5, although the two dates are written
    // differently. Readings that run backwards (50 to 10), lack a number or name a day such as
    // July 32 add nothing. In the journal, February's gas fee is 60 + 12.05 = 72.05, and an entry
    // that does not read is passed over without stopping the ones after it.
    const Case cases[] = {
        {"nothing recorded", {}, {}, {}},
        {"readings of different months, two in one",
         header + readingLine(0, 10.5, u"2008年1月20日") + kRule +
             readingLine(10.5, 30.5, u"2008年3月1日") + readingLine(30.5, 35, u"20080331"),
         {},
         {{1, {10.5, "0", "0"}}, {3, {24.5, "0", "0"}}}},
        {"last year's and next year's readings are left out",
         header + readingLine(0, 7, u"2007年12月20日") + readingLine(7, 20, u"2008年12月20日") +
             readingLine(20, 21, u"2009年1月2日"),
         {},
         {{12, {13, "0", "0"}}}},
        {"a late entry counts in the month of its reading date",
         readingLine(0, 4, u"20081020", u" (2008年10月25日补抄) 补抄时用户结欠费0元"),
         {},
         {{10, {4, "0", "0"}}}},
        {"a meter replacement and lines that are no reading count nothing",
         readingLine(100, 110, u"2008年6月20日") + QStringLiteral("2008年6月28日更换新气表\r\n") +
             readingLine(0, 5, u"2008年7月20日") +
             QStringLiteral("上次止码 abc 本次止码 10 抄表 2008年7月1日\r\n"
                            "上次止码 50 本次止码 10 抄表 2008年7月2日\r\n") +
             readingLine(5, 9, u"2008年7月32日") + QStringLiteral("上次止码 10\r\n旧记录\r\n"),
         {},
         {{6, {10, "0", "0"}}, {7, {5, "0", "0"}}}},
        {"counter and batch payments, gas and late fees apart",
         {},
         counterEntry("2008年2月3日", "60", "1.5") + counterEntry("2008年2月28日", "12.05", "0") +
             batchEntry("2008年11月3日", "35", "0.42"),
         {{2, {0, "72.05", "1.5"}}, {11, {0, "35", "0.42"}}}},
        {"last year's payments and entries that do not read are left out",
         {},
         QStringLiteral("旧交费\r\n") + counterEntry("2007年12月30日", "80", "2") +
             counterEntry("2008年5月1日", "abc", "0") +
             QStringLiteral("2008年5月2日交气费:20元 滞纳金:\r\n") +
             counterEntry("2008年5月3日", "20", "0"),
         {{5, {0, "20", "0"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YearAtAGlance year;
        // Set before the customer is added, because the year decides which readings and payments
        // count. The figures are added up in the object, so each case starts with a fresh one.
        year.year = 2008;
        addCustomerYear(year, c.readings, c.journal);
        expectMonths(year, c.expected);
    }
}

struct Ledger {
    LedgerFolder folder;
    // Fills the address, in which the group's name is looked for, and the two texts the figures
    // are taken from.
    void customer(const char* address, const QString& readings, const QString& journal) {
        folder.addCustomer(QString::fromUtf8(address), QString::fromUtf8(address),
                           {{ledger::用户地址, QString::fromUtf8(address)},
                            {ledger::分月止码, readings},
                            {ledger::备, journal}});
    }
};

// The whole ledger, or the customers whose address holds the group's name, as the general
// ledger counts them (一组 takes in 十一组).
TEST(YearAtAGlance, SumsTheLedgerOrTheVillageGroupsCustomers) {
    // The volumes 10, 3 and 100 give a different sum for each choice of customers, so a total
    // shows who was counted: 113 is all three, 13 the two whose address contains 一组, and 100 the
    // last one alone.
    Ledger ledger;
    ledger.customer("一组1号", readingLine(0, 10, u"2008年4月1日"),
                    counterEntry("2008年4月9日", "25", "0"));
    ledger.customer("十一组1号", readingLine(0, 3, u"2008年4月2日"),
                    batchEntry("2008年5月9日", "8", "0.1"));
    ledger.customer("二组1号", readingLine(0, 100, u"2008年4月3日"),
                    counterEntry("2008年4月10日", "300", "3"));
    TableEngine& engine = ledger.folder.session.engine;
    // A record in the middle, so that a walk through the ledger that ended on the first or last
    // record would be noticed at the end of each case.
    engine.goTo(2);
    struct Case {
        const char* group;
        int customers;
        Months expected;
    };
    const Case cases[] = {
        {"", 3, {{4, {113, "325", "3"}}, {5, {0, "8", "0.1"}}}},
        {"一组", 2, {{4, {13, "25", "0"}}, {5, {0, "8", "0.1"}}}},
        {"二组", 1, {{4, {100, "300", "3"}}}},
        {"三组", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // Collects the progress reports. The last one must be 3 of 3 even for a group with one
        // customer or none, since progress counts the ledger's records and not the customers taken
        // in.
        QList<std::pair<int, int>> told;
        const YearAtAGlance year = yearAtAGlance(
            ledger.folder.session, 2008, QString::fromUtf8(c.group), [&told](int done, int total) {
                told.append({done, total});
            });
        EXPECT_TRUE(year.complete);
        EXPECT_EQ(year.year, 2008);
        EXPECT_EQ(year.groupName, QString::fromUtf8(c.group));
        EXPECT_EQ(year.customers, c.customers);
        expectMonths(year, c.expected);
        // Must stop the test here, because last() may not be called on an empty list.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), std::make_pair(3, 3));
        // The ledger stays on its record.
        EXPECT_EQ(engine.recordNumber(), 2);
    }
}

// What the counter payment and the batch settlement write is what the year reads; a payment
// cancelled is gone from it, and last year's is not counted.
TEST(YearAtAGlance, CountsThePaymentsAsBookedAndNotACancelledOne) {
    LedgerFolder folder;
    // Each customer has one reading of 90 - 50 = 40 in October, so the three together give the 120
    // expected below.
    for (int i = 1; i <= 3; ++i)
        folder.addCustomer(QStringLiteral("用户%1").arg(i), QString::number(i),
                           {{ledger::用户欠费, 100.5},
                            {ledger::上次表数, 50.0},
                            {ledger::本次表数, 90.0},
                            {ledger::分月止码, readingLine(50, 90, u"2008年10月1日")}});
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};
    // Posts one counter payment at the clock's present time. The late fee is set anew each time,
    // so every payment starts from 1.5 yuan whatever the one before left in the session. A failed
    // ASSERT in a lambda leaves only the lambda, and the test goes on.
    const auto pay = [&](int record, const char* fee) {
        folder.session.currentLateFee = Fen::fromFen(150);
        ASSERT_EQ(postPayment(folder.session, folder.ledgerRecord(record),
                              {QString::fromUtf8(fee), QStringLiteral("200")},
                              PaymentTrigger::OkButton, dialogs, clock)
                      .result,
                  PaymentOutcome::Result::Posted);
    };
    pay(1, "60.5");
    pay(2, "40");
    // Answers are queued before the call that asks for them.
    dialogs.answerYes();
    ASSERT_TRUE(cancelPayment(folder.session, folder.ledgerRecord(2), dialogs, clock));
    // Moves to the next year, so that this payment of 7 enters the same journal as the cancelled
    // one but lies outside 2008. The clock then goes back to November 2008 for the batch
    // settlement.
    clock.set(at(2009, 1, 2, 9, 0));
    pay(2, "7");
    clock.set(at(2008, 11, 20, 9, 0));
    dialogs.answerInteger(1).answerYes().answerYes();
    ASSERT_EQ(batchSettlement(folder.session, folder.ledgerRecord(3), dialogs, clock).settled, 1);

    // Taken over the whole ledger. November holds 60.5 + 100 = 160.5; the cancelled 40 or the 7 of
    // January 2009 would show up in the totals if either were counted.
    const YearAtAGlance year = yearAtAGlance(folder.session, 2008);
    // 用户1's 60.5 and late fee 1.5 at the counter, 用户3's whole 100 yuan by the batch (its late
    // fee reckoned from the record: none, no charge is past its deadline).
    expectMonths(year, {{10, {120, "0", "0"}}, {11, {0, "160.5", "1.5"}}});
}

} // namespace
} // namespace vt::test
