/*
 * Pins down how dates become Chinese-style text and are read back, and how the span between two
 * date-times is counted in days. Reading is held to a table of accepted texts, a table of refused
 * ones and a round trip through the writers, so a change on either side shows. Date-times with a
 * value come from one helper in local time, which is why the last test switches the time zone of
 * the process and its fixture puts the old one back.
 */
#include "platform/dates.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace vt {
namespace {

// The time defaults to midnight, so at(2008, 9, 8) is also what a text holding only a day must
// read as.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(Dates, LongDateHasNoLeadingZeros) {
    EXPECT_EQ(longDate(QDate(2008, 9, 8)), QStringLiteral("2008年9月8日"));
    EXPECT_EQ(longDate(QDate(2008, 12, 25)), QStringLiteral("2008年12月25日"));
    EXPECT_EQ(longDate(QDate(1899, 12, 30)), QStringLiteral("1899年12月30日"));
    // A null date gives empty text, not a placeholder.
    EXPECT_EQ(longDate(QDate()), QString());
    EXPECT_EQ(longDate(QDate(-44, 3, 15)), QStringLiteral("-44年3月15日"));
    // The writer takes years that the reader refuses: a five-digit year is written here, but
    // textToDate turns down 12008年1月1日.
    EXPECT_EQ(longDate(QDate(12345, 1, 1)), QStringLiteral("12345年1月1日"));
}

TEST(Dates, LongDateTimeAddsTheTimeOfDayInTheSameStyle) {
    EXPECT_EQ(longDateTime(at(2008, 9, 8, 14, 5, 9)), QStringLiteral("2008年9月8日14时5分9秒"));
    // Midnight is still written out down to the seconds, which the reader needs: it refuses a time
    // that stops at the minutes.
    EXPECT_EQ(longDateTime(at(2008, 10, 15)), QStringLiteral("2008年10月15日0时0分0秒"));
    EXPECT_EQ(longDateTime(at(2009, 1, 1, 23, 59, 59)), QStringLiteral("2009年1月1日23时59分59秒"));
    EXPECT_EQ(longDateTime(QDateTime()), QString());
}

TEST(Dates, TextToDateReadsTheThreeForms) {
    struct Case {
        QString text;
        QDateTime expected;
    };
    // The forms are the long date, the long date with time, and eight bare digits. Leading zeros
    // are read although the writers never produce them, and blanks, tabs and line ends around the
    // text are ignored.
    const Case cases[] = {
        {QStringLiteral("2008年9月8日"), at(2008, 9, 8)},
        {QStringLiteral("2008年10月15日"), at(2008, 10, 15)},
        {QStringLiteral("2008年09月08日"), at(2008, 9, 8)},
        {QStringLiteral("2008年9月8日14时5分9秒"), at(2008, 9, 8, 14, 5, 9)},
        {QStringLiteral("2008年12月31日23时59分59秒"), at(2008, 12, 31, 23, 59, 59)},
        {QStringLiteral("20080808"), at(2008, 8, 8)},
        {QStringLiteral("20080229"), at(2008, 2, 29)},
        {QStringLiteral("  20081231 "), at(2008, 12, 31)},
        {QStringLiteral("\t2009年1月15日\r\n"), at(2009, 1, 15)},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> value = textToDate(c.text);
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_EQ(*value, c.expected) << c.text.toStdString();
        // The day alone, read by hand or through the same rule.
        EXPECT_EQ(textToDay(c.text), c.expected.date()) << c.text.toStdString();
    }
    // A short year is taken literally: 8 is the year 8, not 2008.
    EXPECT_EQ(textToDay(QStringLiteral("8年1月2日")), QDate(8, 1, 2));
}

TEST(Dates, TextToDateRefusesEverythingElse) {
    // Some texts have the wrong shape, others the right shape but a day or time that does not
    // exist. The latter must not roll over, as 30 February would into 1 March.
    const QString texts[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("abc"),
        QStringLiteral("20081345"),  // month 13
        QStringLiteral("20080230"),  // 30 February
        QStringLiteral("20070229"),  // not a leap year
        QStringLiteral("2008080"),   // seven digits
        QStringLiteral("200808081"), // nine digits
        QStringLiteral("2008-08-08"),
        QStringLiteral("２００８０８０８"), // full-width digits
        QStringLiteral("2008年2月30日"),
        QStringLiteral("2008年13月1日"),
        QStringLiteral("2008年9月8"), // no 日
        QStringLiteral("2008年9月"),
        QStringLiteral("2008年9月8日14时5分"), // time without seconds
        QStringLiteral("2008年9月8日24时0分0秒"),
        QStringLiteral("2008年9月8日12时60分0秒"),
        QStringLiteral("2008年9月8日x"),
        QStringLiteral("0000年1月1日"), // there is no year 0
        QStringLiteral("12008年1月1日"),
        QStringLiteral("2008年123月1日"),
        QStringLiteral("2008年1月1日日"),
    };
    for (const QString& text : texts) {
        EXPECT_FALSE(textToDate(text).has_value()) << text.toStdString();
        // The day reader is as strict as the full one: in 2008年9月8日24时0分0秒 the day is fine, but
        // the bad hour still refuses the whole text.
        EXPECT_FALSE(textToDay(text).has_value()) << text.toStdString();
    }
}

TEST(Dates, TextToDateReadsBackWhatTheLongFormsWrite) {
    const QDateTime value = at(2010, 11, 3, 7, 8, 9);
    EXPECT_EQ(textToDate(longDateTime(value)), value);
    // longDate drops 7:08:09, so the value comes back as midnight of the same day.
    EXPECT_EQ(textToDate(longDate(value.date())), at(2010, 11, 3));
}

TEST(Dates, DaysBetweenCountsFractionsAndDirection) {
    struct Case {
        QDateTime from, to;
        double days;
        int whole;
    };
    // Whole days are cut towards zero, not rounded down: -1.5 gives -1 and -0.5 gives 0. The
    // fraction is the part of a day, so ten days and 18 hours are 10.75.
    const Case cases[] = {
        {at(2008, 10, 15), at(2008, 10, 15, 23, 59, 59), 86399.0 / 86400.0, 0},
        {at(2008, 10, 15), at(2008, 10, 16), 1.0, 1},
        {at(2008, 10, 15), at(2008, 10, 16, 8), 1 + 1.0 / 3, 1},
        {at(2008, 10, 15), at(2008, 10, 25, 18), 10.75, 10},
        {at(2008, 10, 15, 12), at(2008, 10, 15), -0.5, 0},
        {at(2008, 10, 16, 12), at(2008, 10, 15), -1.5, -1},
        {at(2008, 2, 28), at(2008, 3, 1), 2.0, 2},  // leap year
        {at(2008, 12, 31), at(2009, 1, 1), 1.0, 1}, // year end
        {at(1899, 12, 30), at(2008, 1, 1), 39448.0, 39448},
    };
    for (const Case& c : cases) {
        const std::string label =
            longDateTime(c.from).toStdString() + " -> " + longDateTime(c.to).toStdString();
        EXPECT_DOUBLE_EQ(daysBetween(c.from, c.to), c.days) << label;
        EXPECT_EQ(wholeDaysBetween(c.from, c.to), c.whole) << label;
    }
}

TEST(Dates, UnsetDateTimeCountsAsDayZero) {
    // An unset value stands for 30 December 1899, so 1 January 1900 is two days later. Only
    // counting and the day parts treat it so; longDateTime gives empty text for it.
    EXPECT_EQ(wholeDaysBetween(QDateTime(), at(1900, 1, 1)), 2);
    EXPECT_EQ(yearOf(QDateTime()), 1899);
    EXPECT_EQ(monthOf(QDateTime()), 12);
    EXPECT_EQ(dayOf(QDateTime()), 30);
}

TEST(Dates, YearMonthDay) {
    const QDateTime value = at(2008, 9, 8, 23, 59, 59);
    EXPECT_EQ(yearOf(value), 2008);
    EXPECT_EQ(monthOf(value), 9);
    EXPECT_EQ(dayOf(value), 8);
}

// Local time in a zone with daylight saving: the day of the change still counts as one whole day.
class DatesInBerlin : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_)
            oldTz_ = tz;
        // The old value is copied first because setenv may invalidate the pointer that getenv
        // returned. tzset then makes the C library take up the new zone.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Kept apart from the text because an unset TZ and an empty one mean different zones.
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(DatesInBerlin, DaylightSavingChangesDoNotShiftTheInterval) {
    // Clocks went forward on 30 March 2008 and back on 26 October 2008.
    EXPECT_DOUBLE_EQ(daysBetween(at(2008, 3, 29, 12), at(2008, 3, 31, 12)), 2.0);
    // Only 23 hours pass between these midnights, so dividing elapsed time by 24 hours would give
    // 0 whole days.
    EXPECT_EQ(wholeDaysBetween(at(2008, 3, 30), at(2008, 3, 31)), 1);
    EXPECT_DOUBLE_EQ(daysBetween(at(2008, 10, 26), at(2008, 10, 27)), 1.0);
    // Here 24 hours, 59 minutes and 59 seconds really pass, but the clock reads one second short
    // of a full day, so the count is 0.
    EXPECT_EQ(wholeDaysBetween(at(2008, 10, 25, 12), at(2008, 10, 26, 11, 59, 59)), 0);
}

} // namespace
} // namespace vt
