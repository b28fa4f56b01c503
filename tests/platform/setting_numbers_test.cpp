/*
 * Checks that a setting always ends up as a whole number within its range, whatever its text.
 * settingNumber is tried on texts directly, iniReadNumber through a file, where a missing key
 * gives the default.
 */
#include "platform/ini_file.h"
#include "platform/setting_numbers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SettingNumbers, EveryTextGivesAWholeNumberWithinTheRange) {
    const NumberSetting scale{100, {0, 1000}};
    const NumberSetting place{100, kWindowPlaceRange};
    struct Case {
        const char* text;
        NumberSetting setting;
        int expected;
    };
    // The default of 100 differs from 0 on purpose: "abc" and the empty text give 0, not the
    // default. Fractions are cut, so "80.9" is 80. Values outside go to the nearer end, and
    // 2147483648 shows that this has to happen before the conversion, since turning a double that
    // doesn't fit into an int is undefined.
    const Case cases[] = {
        {"80", scale, 80},
        {"80.9", scale, 80},
        {" 7 ", scale, 7},
        {"", scale, 0}, // an empty value reads as 0, as every number of the files
        {"abc", scale, 0},
        {"nan", scale, 0},
        {"inf", scale, 0},
        {"1e308", scale, 1000},
        {"-1e308", scale, 0},
        {"1e400", scale, 1000}, // too large for a double: the end of its sign
        {"-1e400", scale, 0},
        {"99999999999999999999", scale, 1000},
        {"-8", place, -8},
        {"-1e308", place, -32768},
        {"2147483648", place, 32767},
        {"-2147483649", place, -32768},
        {"16777216", {0, kColourRange}, 16777215},
        {"-1", {0, kColourRange}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settingNumber(QString::fromUtf8(c.text), c.setting), c.expected);
    }
}

TEST(SettingNumbers, AMissingKeyGivesTheDefault) {
    test::TempFolder dir;
    const QString ini = dir.file(QStringLiteral("peizi.ini"));
    const NumberSetting width{454, kWindowSizeRange};
    EXPECT_EQ(iniReadNumber(ini, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"), width), 454);
    // Once the key exists its value counts, so a huge number gives the upper end 32767 and not the
    // default 454.
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"),
                         QStringLiteral("1e308")));
    EXPECT_EQ(iniReadNumber(ini, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"), width),
              32767);
}

} // namespace
} // namespace vt
