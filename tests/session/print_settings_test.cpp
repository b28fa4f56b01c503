/*
 * Checks how readPrintSettings() turns the peizi.ini of a folder into a PrintSettings. Each test
 * has a folder of its own, writes entries with iniWrite() under a section and a key of the same
 * name where it needs them, and then reads the whole set. Covered are a missing file, each key by
 * itself, text that is no plain number, and values out of range.
 */
#include "platform/ini_file.h"
#include "session/print_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(PrintSettings, DefaultsWithoutPeiziIni) {
    test::TempFolder folder;
    const PrintSettings s = readPrintSettings(folder.path());
    EXPECT_EQ(s, PrintSettings{});
    // These literals pin some of the defaults, which the comparison with PrintSettings{} alone
    // would not.
    EXPECT_EQ(s.leftMargin, 50);
    EXPECT_EQ(s.firstPage, 1);
    EXPECT_EQ(s.scalePercent, 100);
}

TEST(PrintSettings, ReadsEveryKeyFromItsOwnSection) {
    test::TempFolder folder;
    const QString ini = folder.file(QStringLiteral("peizi.ini"));
    struct Case {
        const char16_t* key;
        const char16_t* text;
        // The member that the key must fill, so that one loop can check them all.
        int PrintSettings::*field;
        int expected;
    };
    const Case cases[] = {
        {u"dyzx", u"9", &PrintSettings::paperKind, 9},
        {u"dyfx", u"1", &PrintSettings::orientation, 1},
        {u"dyzb", u"120", &PrintSettings::leftMargin, 120},
        {u"dysb", u"170", &PrintSettings::topMargin, 170},
        {u"dyyb", u"30", &PrintSettings::rightMargin, 30},
        {u"dyxb", u"180", &PrintSettings::bottomMargin, 180},
        {u"dyfw", u"5", &PrintSettings::pageNumberPosition, 5},
        {u"dyqs", u"2", &PrintSettings::firstPage, 2},
        {u"dyjs", u"7", &PrintSettings::lastPage, 7},
        {u"dyhs", u"3", &PrintSettings::afterLastPage, 3},
        {u"dysf", u"80", &PrintSettings::scalePercent, 80},
    };
    // All keys are written before the single read, and no two expected values are equal, so a key
    // read into the wrong field is noticed.
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        ASSERT_TRUE(iniWrite(ini, key, key, QString::fromUtf16(c.text)));
    }
    const PrintSettings s = readPrintSettings(folder.path());
    for (const Case& c : cases)
        EXPECT_EQ(s.*(c.field), c.expected) << QString::fromUtf16(c.key).toStdString();
}

TEST(PrintSettings, EmptyOrNonNumericValuesReadAsNumbersDo) {
    test::TempFolder folder;
    const QString ini = folder.file(QStringLiteral("peizi.ini"));
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("dysf"), QStringLiteral("dysf"), QString()));
    ASSERT_TRUE(
        iniWrite(ini, QStringLiteral("dyzb"), QStringLiteral("dyzb"), QStringLiteral("60毫米")));
    const PrintSettings s = readPrintSettings(folder.path());
    EXPECT_EQ(s.scalePercent, 0); // an empty value reads as 0, as every number of the file
    // Reading stops where the number ends, so 60毫米 gives 60.
    EXPECT_EQ(s.leftMargin, 60);
}

TEST(PrintSettings, ValuesBeyondWhatPrintingTakesAreHeldWithinItsRange) {
    struct Case {
        const char* text;
        int scale, margin, position;
    };
    // Numbers too large stop at the upper limits 1000, 10000 and 6, negative ones at 0, while the
    // words nan and inf give 0 like any text without a number. -2147483649 is one below the
    // smallest 32-bit int: wrapped round it would be 2147483647 and end at the upper limits
    // instead.
    const Case cases[] = {
        {"1e308", 1000, 10000, 6}, {"-1e308", 0, 0, 0},
        {"nan", 0, 0, 0},          {"inf", 0, 0, 0},
        {"1e400", 1000, 10000, 6}, {"99999999999999999999", 1000, 10000, 6},
        {"-2147483649", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::TempFolder folder;
        const QString ini = folder.file(QStringLiteral("peizi.ini"));
        for (const char* key : {"dysf", "dyzb", "dyfw"})
            ASSERT_TRUE(iniWrite(ini, QString::fromLatin1(key), QString::fromLatin1(key),
                                 QString::fromLatin1(c.text)));
        const PrintSettings s = readPrintSettings(folder.path());
        EXPECT_EQ(s.scalePercent, c.scale);
        EXPECT_EQ(s.leftMargin, c.margin);
        EXPECT_EQ(s.pageNumberPosition, c.position);
    }
}

} // namespace
} // namespace vt
