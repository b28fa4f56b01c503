/*
 * Checks how payments are read back out of the free text of a journal. journalPayment takes one
 * line and answers with the date, gas fee and late fee, or with nothing when a part is absent or
 * does not read. journalPayments goes through a whole journal and returns its payments in the
 * order written, passing over headings and rules.
 */
#include "store/payment_journal.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// The parse result is dereferenced untested, so the text must be an amount that Fen::parse
// accepts.
Fen yuan(const char* text) {
    return *Fen::parse(QString::fromUtf8(text));
}

// The entries as the counter and the batch settlement write them, and lines that are none.
TEST(PaymentJournal, ReadsTheCounterAndTheBatchEntriesAndNothingElse) {
    struct Case {
        const char* line;
        std::optional<JournalPayment> expected;
    };
    const QDate day(2008, 11, 3);
    // The clause on the balance may say 尚结欠 or 尚预存 or be left out, and leading spaces do no harm,
    // but a line that stops before 经办人 is no payment. 1.234 is refused for its third decimal, not
    // rounded.
    const Case cases[] = {
        {"2008年11月3日交气费:60元 滞纳金:1.5 气表数 10-30.5 本次交费后尚结欠40元 经办人:管理员",
         JournalPayment{day, yuan("60"), yuan("1.5")}},
        {"2008年11月3日交气费:12.05元 滞纳金:0 气表数 0-0 本次交费后尚预存7.95元 经办人:操作员一",
         JournalPayment{day, yuan("12.05"), yuan("0")}},
        {"      2008年11月3日交气费:35元 滞纳金:0.42 气表数 50-90 经办人:操作员二",
         JournalPayment{day, yuan("35"), yuan("0.42")}},
        {"-----------------------------------------", std::nullopt},
        {"", std::nullopt},
        {"旧交费", std::nullopt},
        // cut short, or typed over
        {"2008年11月3日交气费:60元 滞纳金:1.5", std::nullopt},
        {"2008年11月3日交气费:60元 滞纳金:1.5 气表数 10-30", std::nullopt},
        {"2008年11月3日交气费:60元", std::nullopt},
        {"交气费:60元 滞纳金:0 气表数 1-2 经办人:管理员", std::nullopt},
        // a day or an amount that does not read
        {"2008年2月30日交气费:60元 滞纳金:0 气表数 1-2 经办人:管理员", std::nullopt},
        {"昨天交气费:60元 滞纳金:0 气表数 1-2 经办人:管理员", std::nullopt},
        {"2008年11月3日交气费:六十元 滞纳金:0 气表数 1-2 经办人:管理员", std::nullopt},
        {"2008年11月3日交气费:60元 滞纳金:1.234 气表数 1-2 经办人:管理员", std::nullopt},
        {"2008年11月3日交气费:-60元 滞纳金:0 气表数 1-2 经办人:管理员", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<JournalPayment> found = journalPayment(QString::fromUtf8(c.line));
        // Ends the test on a mismatch, so past the check below both optionals hold a value.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->date, c.expected->date);
        EXPECT_EQ(found->gasFee, c.expected->gasFee);
        EXPECT_EQ(found->lateFee, c.expected->lateFee);
    }
}

TEST(PaymentJournal, TakesEveryEntryOfAJournalInOrder) {
    const QString rule = QStringLiteral("-----------------------------------------\r\n");
    const QString journal =
        QStringLiteral("旧交费\r\n2008年1月5日交气费:10元 滞纳金:0 气表数 1-2 "
                       "本次交费后尚结欠0元 经办人:管理员\r\n") +
        rule +
        QStringLiteral("      2008年3月5日交气费:20元 滞纳金:0.5 气表数 2-3 经办人:管理员\r\n") +
        rule + QStringLiteral("2008年4月5日交气费:30元 滞纳金:0 气表数 3-4 经办人:管理员");
    // The last entry has no line break after it and must still be found.
    const QList<JournalPayment> found = journalPayments(journal);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].date, QDate(2008, 1, 5));
    EXPECT_EQ(found[1].lateFee, yuan("0.5"));
    EXPECT_EQ(found[2].gasFee, yuan("30"));
}

} // namespace
} // namespace vt
