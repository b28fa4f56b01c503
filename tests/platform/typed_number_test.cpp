/*
 * Checks readTypedNumber, which reads what a user typed into a box under the rule for that box.
 * Unlike reading a leading number, the whole text has to be a plain decimal number, and the kind
 * says why it was refused, so a caller should look at the kind before the value. The table covers
 * form, sign and number of decimals under five rules; a second test covers numbers too long for a
 * double.
 */
#include "platform/typed_number.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = TypedNumber::Kind;

TEST(TypedNumber, OnlyAPlainDecimalNumberAsAWholeIsANumber) {
    // Rows without a number leave value at its default, so they also demand that a refused text
    // gives 0 and not the part that could be read.
    struct Case {
        QString text;
        TypedNumberRule rule;
        Kind kind;
        double value = 0;
    };
    // The rules differ in sign and decimals: only kBalanceRule takes a minus here, and the rows
    // allow two decimals for an amount, three for a reading, four for a price and none for a
    // count. Digits are counted as typed, so "10.000" is refused as an amount though it equals 10,
    // and for a count even the bare point of "25." is too much.
    const Case cases[] = {
        {QStringLiteral("12"), kAmountRule, Kind::Number, 12},
        {QStringLiteral("12.5"), kAmountRule, Kind::Number, 12.5},
        {QStringLiteral("0.01"), kAmountRule, Kind::Number, 0.01},
        {QStringLiteral(".5"), kAmountRule, Kind::Number, 0.5},
        {QStringLiteral("5."), kAmountRule, Kind::Number, 5},
        {QStringLiteral("007"), kAmountRule, Kind::Number, 7},
        // Blanks around the number are set aside, also the ideographic blank and line ends.
        {QStringLiteral(" 12 "), kAmountRule, Kind::Number, 12},
        {QStringLiteral("\t8\r\n"), kAmountRule, Kind::Number, 8},
        {QStringLiteral("\u30009\u3000"), kAmountRule, Kind::Number, 9},
        {QString(), kAmountRule, Kind::Empty},
        {QStringLiteral("   "), kAmountRule, Kind::Empty},
        // No first digits read as the number.
        {QStringLiteral("1,234"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("12abc"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("1e2"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("0x10"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("+5"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("300abc"), kReadingRule, Kind::NotNumber},
        {QStringLiteral("3e2"), kReadingRule, Kind::NotNumber},
        {QStringLiteral("12.5元"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("1 2"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("1.2.3"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("."), kAmountRule, Kind::NotNumber},
        {QStringLiteral("-"), kBalanceRule, Kind::NotNumber},
        {QStringLiteral("--1"), kBalanceRule, Kind::NotNumber},
        {QStringLiteral("- 1"), kBalanceRule, Kind::NotNumber},
        {QStringLiteral("１２"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("inf"), kAmountRule, Kind::NotNumber},
        {QStringLiteral("nan"), kBalanceRule, Kind::NotNumber},
        {QStringLiteral("5-"), kBalanceRule, Kind::NotNumber},
        // A minus only where the box may be negative; "-0" is 0 there.
        {QStringLiteral("-0"), kAmountRule, Kind::Negative},
        {QStringLiteral("-5"), kReadingRule, Kind::Negative},
        {QStringLiteral("-0"), kBalanceRule, Kind::Number, 0},
        {QStringLiteral("-12.5"), kBalanceRule, Kind::Number, -12.5},
        {QStringLiteral(" -.25 "), kBalanceRule, Kind::Number, -0.25},
        // No more decimals than the box holds.
        {QStringLiteral("10.004"), kAmountRule, Kind::TooManyDecimals},
        {QStringLiteral("10.000"), kAmountRule, Kind::TooManyDecimals},
        {QStringLiteral("-1.005"), kBalanceRule, Kind::TooManyDecimals},
        {QStringLiteral("123.456"), kReadingRule, Kind::Number, 123.456},
        {QStringLiteral("123.4567"), kReadingRule, Kind::TooManyDecimals},
        {QStringLiteral("2.3456"), kPriceRule, Kind::Number, 2.3456},
        {QStringLiteral("2.34567"), kPriceRule, Kind::TooManyDecimals},
        {QStringLiteral("25"), kCountRule, Kind::Number, 25},
        {QStringLiteral("25.0"), kCountRule, Kind::TooManyDecimals},
        {QStringLiteral("25."), kCountRule, Kind::TooManyDecimals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TypedNumber typed = readTypedNumber(c.text, c.rule);
        EXPECT_EQ(typed.kind, c.kind);
        EXPECT_EQ(typed.value, c.value);
        // Needed beside the comparison above, for which -0.0 and 0 are equal.
        if (c.value == 0) {
            EXPECT_FALSE(std::signbit(typed.value)); // "-0" is shown as 0, not "-0"
        }
    }
}

TEST(TypedNumber, DigitsBeyondWhatADoubleHoldsReadAsInfinite) {
    // 400 digits are well formed, so the kind is Number and the value infinite. A caller that
    // needs a finite amount has to check for that itself.
    const TypedNumber huge = readTypedNumber(QStringLiteral("1").repeated(400), kAmountRule);
    EXPECT_EQ(huge.kind, Kind::Number);
    EXPECT_TRUE(std::isinf(huge.value));
    const TypedNumber low = readTypedNumber(u'-' + QStringLiteral("9").repeated(400), kBalanceRule);
    // isinf holds for both infinities, so the sign is checked separately.
    EXPECT_TRUE(std::isinf(low.value) && low.value < 0);
}

} // namespace
} // namespace vt
