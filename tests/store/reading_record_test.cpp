#include "store/reading_record.h"
#include "support/reading_record_text.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// A reading record as the readings, the payments and a meter replacement write it.
using test::kReadingRecordHeader;
using test::readingLine;
const QString kPaymentLine = QStringLiteral("―――――――――――――――――――――\r\n");
const QString kMeterChange = QStringLiteral("2008年9月1日更换新气表\r\n");

// The lines the check and the consumption chart read: the last readings with their volumes and
// days, and the meter replacements after the earliest of them, newest last.
TEST(ReadingRecord, RecentReadingsAreTheLastReadingLinesOldestFirst) {
    const QString late =
        QStringLiteral("上次止码 30 本次止码 34.5 本期气费(含气损费)9元 抄表 20081020"
                       " (2008年10月25日补抄) 补抄时用户结欠费0元\r\n");
    const QString record = kReadingRecordHeader + readingLine(0, 10) + kPaymentLine + kMeterChange +
                           readingLine(0, 30) + kPaymentLine + late +
                           QStringLiteral("2008年10月26日更换新气表\r\n") + kPaymentLine;
    const QDate sept20(2008, 9, 20);
    const QDate oct20(2008, 10, 20);
    const QDate oct26(2008, 10, 26);
    struct Case {
        int readings;
        QList<RecordedReading> expected;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{false, 4500, oct20}, {true, 0, oct26}}},
        {2, {{false, 30000, sept20}, {false, 4500, oct20}, {true, 0, oct26}}},
        {5,
         {{false, 10000, sept20},
          {true, 0, QDate(2008, 9, 1)},
          {false, 30000, sept20},
          {false, 4500, oct20},
          {true, 0, oct26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        const QList<RecordedReading> found = recentReadings(record, c.readings);
        ASSERT_EQ(found.size(), c.expected.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].meterReplacement, c.expected[i].meterReplacement);
            EXPECT_EQ(found[i].volume, c.expected[i].volume);
            EXPECT_EQ(found[i].date, c.expected[i].date);
        }
    }
}

// The meter values as the readings write them, and as a hand may have typed them into an older
// record: each read to the thousandth, whatever its form; a value that is no number leaves the
// line out.
TEST(ReadingRecord, AReadingsValuesAreReadToTheThousandthInAnyForm) {
    const struct {
        const char* latest;
        std::optional<qint64> volume;
    } cases[] = {
        {"1795", 1795000},
        {"12.5", 12500},
        {"0.001", 1},
        {"999999999999.999", 999999999999999},
        {"0012.250", 12250},
        {"12.", 12000}, // the forms below are read as toDouble reads them
        {"+7", 7000},
        {"1e3", 1000000},
        {"1.2346", 1235},
        {"1000000000000", std::nullopt}, // beyond any meter
        {"12,5", std::nullopt},
        {"-", std::nullopt},
        {".5", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latest);
        const QString line = QStringLiteral("上次止码 0 本次止码 ") + QString::fromUtf8(c.latest) +
                             QStringLiteral(" 本期气费(含气损费)25元 抄表 2008年9月20日\r\n");
        const QList<RecordedReading> found = recentReadings(kReadingRecordHeader + line, 12);
        ASSERT_EQ(found.size(), c.volume ? 1 : 0);
        if (c.volume)
            EXPECT_EQ(found.first().volume, *c.volume);
    }
    // The earlier value is read the same way: a volume is the difference of the two.
    const QList<RecordedReading> found =
        recentReadings(kReadingRecordHeader +
                           QStringLiteral("上次止码 -2.5 本次止码 10 本期气费(含气损费)25元 抄表 "
                                          "2008年9月20日\r\n"),
                       12);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().volume, 12500);
}

} // namespace
} // namespace vt
