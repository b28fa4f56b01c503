/*
 * Checks when a new meter reading makes the program ask for confirmation, and the exact figures in
 * the question. The cases pass a reading record as text, the latest reading and the next one; the
 * use is next minus latest, and it is compared with the average drawn from the record. Helpers
 * build the record out of the same kinds of lines that readings, payments and a meter replacement
 * leave behind.
 */
#include "billing/reading_plausibility.h"
#include "support/reading_record_text.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// A reading record as the readings, the payments and a meter replacement write it.
using test::kReadingRecordHeader;
using test::readingLine;
// `count` readings of `volume` each, ending at `end`.
QString readings(int count, double volume, double end) {
    QString text;
    // Counts down so that the lines come out oldest first and join up: readings(3, 12, 100) gives
    // 64 to 76, 76 to 88 and 88 to 100.
    for (int i = count; i > 0; --i)
        text += readingLine(end - i * volume, end - (i - 1) * volume);
    return text;
}
const QString kPaymentLine = QStringLiteral("―――――――――――――――――――――\r\n");
const QString kMeterChange = QStringLiteral("2008年9月1日更换新气表\r\n");

// An empty question stands for nullopt, which lets the table hold plain strings.
struct PlausibilityCase {
    const char* what;
    QString record;
    double latest;
    double next;
    QString question; // empty: the reading passes
};

// x is the use, y the recent average and z the ratio of the two, passed as text so that the
// rounding is tested too.
QString question(const char* x, const char* y, const char* z) {
    return QStringLiteral("本月用气量 ") + QString::fromUtf8(x) +
           QStringLiteral(" 方,是该户近期月均 ") + QString::fromUtf8(y) + QStringLiteral(" 方的 ") +
           QString::fromUtf8(z) + QStringLiteral(" 倍,确认无误吗?");
}

TEST(ReadingPlausibility, AsksOnlyBeyondThreeTimesOrUnderAThirdOfTheRecentAverage) {
    const QString ten = kReadingRecordHeader + readings(12, 10, 200);
    // With an average of 10, a use of 30 passes and 30.001 asks, although the ratio is then
    // printed as 3. Both limits belong to the accepted range: 3 against an average of 9 passes,
    // 2.999 does not. In the case of the last 12, a use of 5 is half of the average 10; counting
    // all 17 readings would give about 36.5 and raise the question. The uneven months average (10
    // + 10 + 20) / 3 = 13.33, and 60 is 4.5 times that.
    const PlausibilityCase cases[] = {
        {"first reading: no record", QString(), 100, 1000, {}},
        {"first reading: header and payments only",
         kReadingRecordHeader + kPaymentLine,
         100,
         1000,
         {}},
        {"first after a meter replacement", ten + kMeterChange, 0, 1000, {}},
        {"first after a replacement, payments since",
         ten + kMeterChange + kPaymentLine,
         0,
         1000,
         {}},
        {"second after a replacement: the earlier meter's readings count",
         ten + kMeterChange + readingLine(0, 10), 10, 100, question("90", "10", "9")},
        {"average 1 is not checked", kReadingRecordHeader + readings(12, 1, 100), 100, 100, {}},
        {"average just over 1 is", kReadingRecordHeader + readings(12, 1.001, 100), 100, 110,
         question("10", "1", "10")},
        {"exactly three times", ten, 200, 230, {}},
        {"just over three times", ten, 200, 230.001, question("30.001", "10", "3")},
        {"exactly a third", kReadingRecordHeader + readings(12, 9, 200), 200, 203, {}},
        {"just under a third", kReadingRecordHeader + readings(12, 9, 200), 200, 202.999,
         question("2.999", "9", "0.33")},
        {"nothing used", ten, 200, 200, question("0", "10", "0")},
        {"within the range", ten, 200, 225, {}},
        {"only the last 12 count",
         kReadingRecordHeader + readings(5, 100, 500) + readings(12, 10, 620),
         620,
         625,
         {}},
        {"fewer than 12 readings", kReadingRecordHeader + readings(3, 12, 100) + kPaymentLine, 100,
         150.5, question("50.5", "12", "4.2")},
        {"average of uneven months, rounded",
         kReadingRecordHeader + readingLine(0, 10) + readingLine(10, 20) + readingLine(20, 40), 40,
         100, question("60", "13.33", "4.5")},
        {"decimals in the record",
         kReadingRecordHeader + readingLine(100.125, 110.25) + kPaymentLine, 110.25, 110.5,
         question("0.25", "10.13", "0.02")},
    };
    for (const PlausibilityCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> asked = implausibleReadingQuestion(c.record, c.latest, c.next);
        EXPECT_EQ(asked.value_or(QString()), c.question);
    }
}

// Lines the program never wrote as a reading are no reading: a record of an earlier meter text,
// cut short or typed over, neither asks nor fails.
TEST(ReadingPlausibility, LinesThatAreNoReadingAreSetAside) {
    // In turn: a word for a number, a number too large for a double, an end below its start, a
    // line without its second reading, and unrelated text.
    const QString odd = QStringLiteral("上次止码 abc 本次止码 10 \r\n上次止码 1e400 本次止码 5 \r\n"
                                       "上次止码 50 本次止码 10 \r\n上次止码 10\r\n旧记录\n");
    EXPECT_EQ(implausibleReadingQuestion(odd, 10, 1000), std::nullopt);
    // The odd lines come last, where they would weigh on the recent average if they counted. It
    // stays at 10, so 100 - 20 = 80 is 8 times the average.
    EXPECT_EQ(implausibleReadingQuestion(kReadingRecordHeader + readings(2, 10, 20) + odd, 20, 100),
              question("80", "10", "8"));
}

} // namespace
} // namespace vt
