/*
 * Feeds usageHistory with reading record texts and checks the months, volumes and average it
 * returns. Each valid reading line yields one volume, the current meter value minus the previous
 * one, and one label made from its date; other lines add nothing. The texts are put together from
 * a header, reading lines and payment lines, and one table of cases drives the test.
 */
#include "billing/usage_history.h"
#include "support/reading_record_text.h"

#include <QDate>
#include <gtest/gtest.h>
#include <initializer_list>

namespace vt {
namespace {

using test::kReadingRecordHeader;
using test::readingLine;
// Holds no meter values, so it must not count as a reading wherever it stands in the text.
const QString kPaymentLine = QStringLiteral("―――――――――――――――――――――\r\n");

// `count` monthly readings from January 2006 on, the n-th (from 1) of volume n.
QString monthlyReadings(int count) {
    // Each reading starts where the one before ended, so the n-th has a volume of exactly n: the
    // third goes from 3 to 6.
    QString text = kReadingRecordHeader;
    double meter = 0;
    for (int n = 1; n <= count; ++n) {
        const QDate day = QDate(2006, 1, 20).addMonths(n - 1);
        text += readingLine(meter, meter + n,
                            QStringLiteral("%1年%2月20日").arg(day.year()).arg(day.month()));
        meter += n;
    }
    return text;
}

QStringList labels(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// `months` and `volumes` run in parallel, oldest reading first, and `average` is the mean of the
// volumes listed.
struct HistoryCase {
    const char* what;
    QString record;
    QStringList months;
    QList<double> volumes;
    double average;
};

TEST(UsageHistory, TheLast24ReadingsWithTheirMonthsAndAverage) {
    QStringList last24;
    QList<double> last24Volumes;
    // Of 30 readings, numbers 7 to 30 are the last 24, from 06.7 to 08.6. Their average is (7 +
    // 30) / 2 = 18.5.
    for (int n = 7; n <= 30; ++n) {
        const QDate day = QDate(2006, 1, 20).addMonths(n - 1);
        // The year is padded to two digits and the month is not; without the padding 2006 would
        // give 6.7 instead of 06.7.
        last24 << QStringLiteral("%1.%2")
                      .arg(day.year() % 100, 2, 10, QLatin1Char('0'))
                      .arg(day.month());
        last24Volumes << n;
    }
    // A line whose meter value is missing, not a number or lower than the previous one is dropped,
    // but a reading with an unreadable date keeps its volume under a question mark. Labels must
    // stay distinct: two readings in September 2008 become 08.9.5 and 08.9.20 while October stays
    // 08.10, and a repeated day gets (2) behind it.
    const HistoryCase cases[] = {
        {"no record", QString(), {}, {}, 0},
        {"header and a payment only", kReadingRecordHeader + kPaymentLine, {}, {}, 0},
        {"one reading",
         kReadingRecordHeader + readingLine(100, 112.5, QStringLiteral("2008年9月20日")),
         labels({"08.9"}),
         {12.5},
         12.5},
        {"two readings, payments between",
         kReadingRecordHeader + readingLine(100, 110, QStringLiteral("2008年8月20日")) +
             kPaymentLine + readingLine(110, 140, QStringLiteral("20080920")) + kPaymentLine,
         labels({"08.8", "08.9"}),
         {10, 30},
         20},
        {"30 readings: the last 24", monthlyReadings(30), last24, last24Volumes, 18.5},
        {"a meter replacement is no reading",
         kReadingRecordHeader + readingLine(500, 520, QStringLiteral("2008年8月20日")) +
             QStringLiteral("2008年9月1日更换新气表\r\n") +
             readingLine(0, 15, QStringLiteral("2008年9月20日")),
         labels({"08.8", "08.9"}),
         {20, 15},
         17.5},
        {"malformed lines are left out",
         kReadingRecordHeader + QStringLiteral("上次止码 abc 本次止码 12 抄表 2008年7月20日\r\n") +
             QStringLiteral("上次止码 12\r\n") +
             readingLine(50, 40, QStringLiteral("2008年7月20日")) +
             QStringLiteral("10月止码120\r\n") +
             readingLine(40, 46, QStringLiteral("2008年8月20日")) +
             readingLine(46, 50, QStringLiteral("明天")),
         labels({"08.8", "?"}),
         {6, 4},
         5},
        {"two readings in one month get their days",
         kReadingRecordHeader + readingLine(0, 10, QStringLiteral("2008年9月5日")) +
             readingLine(10, 12, QStringLiteral("2008年9月20日")) +
             readingLine(12, 15, QStringLiteral("2008年10月20日")),
         labels({"08.9.5", "08.9.20", "08.10"}),
         {10, 2, 3},
         5},
        {"the same day twice, and two without a date",
         kReadingRecordHeader + readingLine(0, 10, QStringLiteral("2008年9月5日")) +
             readingLine(10, 12, QStringLiteral("2008年9月5日")) +
             readingLine(12, 15, QStringLiteral("x")) + readingLine(15, 16, QStringLiteral("y")),
         labels({"08.9.5", "08.9.5 (2)", "?", "? (2)"}),
         {10, 2, 3, 1},
         4},
        {"no deadline: the date runs into the next words",
         kReadingRecordHeader +
             QStringLiteral("上次止码 0 本次止码 8 本期气费(含气损费)20元 抄表 2008年9月20日"
                            "本次气费未设最后交费日抄表前用户结欠费0元\r\n") +
             readingLine(8, 10, QStringLiteral("2008年10月20日")),
         labels({"08.9", "08.10"}),
         {8, 2},
         5},
        {"decimals to the thousandth",
         kReadingRecordHeader + readingLine(100.125, 110.25, QStringLiteral("2009年1月3日")) +
             readingLine(110.25, 110.5, QStringLiteral("2009年2月3日")),
         labels({"09.1", "09.2"}),
         {10.125, 0.25},
         5.1875},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const UsageHistory history = usageHistory(c.record);
        EXPECT_EQ(history.months, c.months);
        // Compared without tolerance, which works because the decimals used, such as 0.125 and
        // 0.25, are exact in binary.
        EXPECT_EQ(history.volumes, c.volumes);
        EXPECT_DOUBLE_EQ(history.average, c.average);
        // usageHistory gets only the record text and leaves the name empty.
        EXPECT_TRUE(history.customerName.isEmpty());
    }
}

} // namespace
} // namespace vt
