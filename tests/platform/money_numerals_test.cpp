/*
 * Pins the wording of capitalMoney, which writes an amount in Chinese capital numerals. The tables
 * go from single amounts through groups of ten thousand to rounding, sign and range, and
 * expectCapitals checks one row at a time.
 */
#include "platform/money_numerals.h"

#include <gtest/gtest.h>
#include <limits>

namespace vt {
namespace {

struct Case {
    double amount;
    const char* capitals;
};

// Prints the amount and the text it gave, because all rows fail at the same source line.
void expectCapitals(const Case& c) {
    EXPECT_EQ(capitalMoney(c.amount), QString::fromUtf8(c.capitals))
        << c.amount << " gave " << capitalMoney(c.amount).toStdString();
}

TEST(MoneyNumerals, YuanJiaoFen) {
    // A skipped place inside the number gives one 零, as in 101.35. A zero in the last place of the
    // yuan also puts 零 before the jiao: 10.5 has it, 1409.5 doesn't. 整 closes amounts without jiao
    // and fen.
    const Case cases[] = {
        {0, "零元整"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {15, "壹拾伍元整"},
        {100, "壹佰元整"},
        {101.35, "壹佰零壹元叁角伍分"},
        {1.2, "壹元贰角"},
        {0.5, "伍角"},
        {0.05, "伍分"},
        {0.55, "伍角伍分"},
        {1005.07, "壹仟零伍元零柒分"},
        {325.04, "叁佰贰拾伍元零肆分"},
        {10.07, "壹拾元零柒分"},
        {10.5, "壹拾元零伍角"},
        {1680.32, "壹仟陆佰捌拾元零叁角贰分"},
        {1409.5, "壹仟肆佰零玖元伍角"},
        {6007.14, "陆仟零柒元壹角肆分"},
        {21.35, "贰拾壹元叁角伍分"},
        {98.65, "玖拾捌元陆角伍分"},
    };
    for (const Case& c : cases)
        expectCapitals(c);
}

TEST(MoneyNumerals, WanAndYiGroupsAndZerosAcrossThem) {
    // A group of four zeros loses its unit and leaves a single 零, as in 100000001. Above the yi
    // the count itself runs into wan: 1000100000000 is 10001 yi, hence 壹万零壹亿.
    const Case cases[] = {
        {1010, "壹仟零壹拾元整"},
        {1100, "壹仟壹佰元整"},
        {10000, "壹万元整"},
        {20000, "贰万元整"},
        {10100, "壹万零壹佰元整"},
        {100010, "壹拾万零壹拾元整"},
        {101000, "壹拾万零壹仟元整"},
        {110000, "壹拾壹万元整"},
        {107000.53, "壹拾万零柒仟元零伍角叁分"},
        {10001000, "壹仟万零壹仟元整"},
        {10000000, "壹仟万元整"},
        {100000000, "壹亿元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {110000000, "壹亿壹仟万元整"},
        {1000000001, "壹拾亿零壹元整"},
        {1050000000, "壹拾亿零伍仟万元整"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {1000000000000, "壹万亿元整"},
        {1000100000000, "壹万零壹亿元整"},
        {1000000010000, "壹万亿零壹万元整"},
        {1234500000000, "壹万贰仟叁佰肆拾伍亿元整"},
        {999999999999999, "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
    };
    for (const Case& c : cases)
        expectCapitals(c);
}

TEST(MoneyNumerals, RoundsToTheFenFirst) {
    // The double for 1.005 lies slightly below it, so rounding the binary value would give 1.00.
    // With 9.999 the carry runs through to the yuan.
    const Case cases[] = {
        {1.005, "壹元零壹分"},
        {2.675, "贰元陆角捌分"},
        {0.004, "零元整"},
        {9.999, "壹拾元整"},
        {100 + double(1.35f), "壹佰零壹元叁角伍分"},
        {35.5 * 10 * 0.01, "叁元伍角伍分"},
    };
    for (const Case& c : cases)
        expectCapitals(c);
}

TEST(MoneyNumerals, NegativeAmountsStartWithFu) {
    const Case cases[] = {
        {-5, "负伍元整"},
        {-101.35, "负壹佰零壹元叁角伍分"},
        {-0.05, "负伍分"},
        {-0.001, "零元整"}, // rounds to zero: no sign
    };
    for (const Case& c : cases)
        expectCapitals(c);
}

TEST(MoneyNumerals, AmountsOutOfRangeGiveNoText) {
    // 999999999999999 still has a text above, so 1e15 is the first whole amount refused.
    EXPECT_EQ(capitalMoney(1e15), QString());
    EXPECT_EQ(capitalMoney(-1e16), QString());
    EXPECT_EQ(capitalMoney(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(capitalMoney(std::numeric_limits<double>::quiet_NaN()), QString());
}

} // namespace
} // namespace vt
