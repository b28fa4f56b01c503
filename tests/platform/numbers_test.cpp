/*
 * Checks the conversions between text and numbers, the decimal rounding and the comparisons with a
 * tolerance. The common thread is that a double is taken as the short decimal it stands for, 15
 * digits for a double and 7 for a float, so that noise such as 0.1 + 0.2 doesn't reach a text or a
 * rounded amount. Results are compared exactly, without a margin, because the nearest double is
 * what callers are to get.
 */
#include "platform/numbers.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vt {
namespace {

TEST(Numbers, TextToNumberReadsTheLeadingNumber) {
    struct Case {
        QString text;
        double value;
    };
    // Leading blanks are skipped and reading stops at the first character that can't continue the
    // number. An exponent counts only when digits follow it, so "1e+" is 1, and "0x1A" stops after
    // its 0. A number too large for a double gives 0, not infinity.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("   "), 0},
        {QStringLiteral("5号"), 5},
        {QStringLiteral("12.5元"), 12.5},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("-3"), -3},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("\t8\r\n"), 8},
        {QStringLiteral("+4"), 4},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("5."), 5},
        {QStringLiteral("-.25"), -0.25},
        {QStringLiteral("1.2.3"), 1.2},
        {QStringLiteral("1,000"), 1},
        {QStringLiteral("3 4"), 3},
        {QStringLiteral("1e3"), 1000},
        {QStringLiteral("2E-2"), 0.02},
        {QStringLiteral("1.5e+2元"), 150},
        {QStringLiteral("1e"), 1},
        {QStringLiteral("1e+"), 1},
        {QStringLiteral("7e元"), 7},
        {QStringLiteral("0x1A"), 0},
        {QStringLiteral("."), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("--1"), 0},
        {QStringLiteral("- 1"), 0},
        {QStringLiteral("１２"), 0}, // full-width digits are not digits
        {QStringLiteral("inf"), 0},
        {QStringLiteral("nan"), 0},
        {QStringLiteral("1e999"), 0},
        {QStringLiteral("0.1"), 0.1},
        {QStringLiteral("123456789012.34"), 123456789012.34},
        {QStringLiteral("00012"), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textToNumber(c.text), c.value) << c.text.toStdString();
}

// Tells apart the cases that textToNumber turns into the same 0: text without a number, a number
// that is too large, and a real zero.
TEST(Numbers, NumberTextKindTellsNoNumberAndTooLargeFromNumbers) {
    const struct {
        const char* text;
        NumberText kind;
    } cases[] = {
        {"12.5", NumberText::Number},    {" -3e2x", NumberText::Number},
        {"0", NumberText::Number},       {"1e-999", NumberText::Number},
        {"abc", NumberText::NoNumber},   {"", NumberText::NoNumber},
        {".", NumberText::NoNumber},     {"nan", NumberText::NoNumber},
        {"1e999", NumberText::TooLarge}, {"-1e400", NumberText::TooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberTextKind(QString::fromUtf8(c.text)), c.kind) << c.text;
    // 400 nines go past the largest double, about 1.8e308, without any exponent in the text.
    EXPECT_EQ(numberTextKind(QString(400, QChar(u'9'))), NumberText::TooLarge);
    // Too small for a double is still a number; it isn't reported as too large.
    EXPECT_EQ(numberTextKind(QStringLiteral("0.") + QString(400, QChar(u'0')) + u'1'),
              NumberText::Number);
}

TEST(Numbers, NumberToTextWritesPlainDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // At most 15 significant digits for fractions: 123456789.123456789 keeps 9 digits before the
    // point and 6 after it. Whole numbers are written in full, as the 16 digits of 2^53 show. No
    // exponent is ever expected, and infinity, NaN and negative zero all give "0".
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {-0.5, "-0.5"},
        {1e-7, "0.0000001"},
        {123456789012, "123456789012"},
        {-0.0, "0"},
        {0, "0"},
        {35.5, "35.5"},
        {35.5 * 10 * 0.01, "3.55"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-1234.5678, "-1234.5678"},
        {123456789.123456789, "123456789.123457"},
        {0.000123, "0.000123"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {9007199254740993.0, "9007199254740992"}, // 2^53 + 1 is not a double
        {std::numeric_limits<double>::infinity(), "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToText(c.value), QLatin1String(c.text)) << c.text;
}

TEST(Numbers, NumberToTextOfSinglePrecisionUsesSevenDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Widened to a double, 3.55f is 3.549999952..., which 15 digits would show. Seven digits bring
    // back 3.55, while the whole number 16777216 keeps its eight.
    const Case cases[] = {
        {3.55f, "3.55"},
        {0.1f, "0.1"},
        {0.1f + 0.2f, "0.3"},
        {1.35f, "1.35"},
        {-12.4f, "-12.4"},
        {float(35.5 * 10 * 0.01), "3.55"},
        {1234567.f, "1234567"},
        {16777216.f, "16777216"},
        {0.f, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToText(c.value), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(numberToText(10), QStringLiteral("10"));
    // All 14 digits must survive, which they wouldn't if a qint64 were treated like a float.
    EXPECT_EQ(numberToText(qint64(-12345678901234)), QStringLiteral("-12345678901234"));
}

TEST(Numbers, NumberToTextReadsBack) {
    // These values have no more than 15 significant digits, so the text holds them completely and
    // the same double comes back. A value such as 1.0 / 3 wouldn't pass.
    for (double value : {0.3, -7.25, 101.35, 123456789.12, 0.0000001, 1e-12, 98.65}) {
        EXPECT_EQ(textToNumber(numberToText(value)), value) << value;
    }
}

TEST(Numbers, Round2RoundsTheDecimalValueHalvesAwayFromZero) {
    struct Case {
        double value;
        double rounded;
    };
    // The value is first taken as its 15-digit decimal and then rounded. 2.675 is stored slightly
    // below itself but gives 2.68, and 4.35 * 3.3 counts as 14.355 and gives 14.36. A half goes
    // away from zero, not to the even digit, so 0.125 gives 0.13 and -0.005 gives -0.01.
    const Case cases[] = {
        {1.005, 1.01},
        {2.675, 2.68},
        {-2.675, -2.68},
        {-0.005, -0.01},
        {0.125, 0.13},
        {0.145, 0.15},
        {1.004999, 1},
        {4.35 * 3.3, 14.36}, // 14.354999999999999 in binary
        {0.1 + 0.2, 0.3},
        {35.5 * 10 * 0.01, 3.55},
        {99.995, 100},
        {-99.995, -100},
        {0.004, 0},
        {12.3, 12.3},
        {7, 7},
        {123456789012.345, 123456789012.35},
        {-123456789012.345, -123456789012.35},
        {4503599627370497.0, 4503599627370497.0}, // 2^52 + 1: whole, kept exactly
        {1e300, 1e300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(round2(c.value), c.rounded) << numberToText(c.value).toStdString();
}

TEST(Numbers, RoundingToZeroGivesPositiveZero) {
    // Looks at the sign bit because -0.0 == 0 holds, so EXPECT_EQ would let a negative zero
    // through.
    EXPECT_FALSE(std::signbit(round2(-0.004)));
    EXPECT_FALSE(std::signbit(round2(-0.0)));
    EXPECT_EQ(numberToText(round2(-0.001)), QStringLiteral("0"));
}

TEST(Numbers, Round2OfSinglePrecisionUsesItsSevenDigitValue) {
    EXPECT_EQ(round2(0.145f), 0.15); // 0.14499999582767487 as a double
    EXPECT_EQ(round2(1.005f), 1.01);
    EXPECT_EQ(round2(3.55f), 3.55); // the double nearest 3.55, not 3.549999952...
    // 1.35f widened is about 1.35000002, and that excess would stay in the sum; rounding first
    // gives exactly the double of 101.35.
    EXPECT_EQ(100 + round2(1.35f), 101.35);
}

TEST(Numbers, RoundToAnyPlace) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // Negative places round to the left of the point: 1234.5 at -2 gives 1200. More places than
    // the value has leave it alone, and a place far above it gives 0. INT_MIN is tried because its
    // negation doesn't fit an int.
    const Case cases[] = {
        {1234.5678, 0, 1235}, {1234.5678, 3, 1234.568},
        {1234.5, -2, 1200},   {2.5, 0, 3},
        {-2.5, 0, -3},        {0.5, 0, 1},
        {0.05, 1, 0.1},       {999.5, 0, 1000},
        {9.96, 1, 10},        {0.0000001234, 9, 1.23e-7},
        {0.49, 0, 0},         {12.34, 20, 12.34},
        {12.34, -5, 0},       {12.34, INT_MAX, 12.34},
        {12.34, INT_MIN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundTo(c.value, c.decimals), c.rounded)
            << numberToText(c.value).toStdString() << " to " << c.decimals;
    // NaN equals nothing, itself included, so it can't be a row in the table.
    EXPECT_TRUE(std::isnan(roundTo(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(round2(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

TEST(Numbers, RoundingPastTheLargestDoubleGivesTheLargestDouble) {
    // The largest double, 1.7976931348623157e308, rounds to 1.79769313486232e308 at 10^294,
    // which no double holds (the result was 0).
    const double largest = std::numeric_limits<double>::max();
    // Rounding up would leave the range of a double, so the value stays at the largest one, with
    // its sign.
    EXPECT_EQ(roundTo(largest, -294), largest);
    EXPECT_EQ(roundTo(-largest, -294), -largest);
    // At 10^400 even the largest double is less than half a unit, so it rounds to 0.
    EXPECT_EQ(roundTo(largest, -400), 0);
    // The smallest positive double is about 4.9e-324, so 400 places reach past its first digits
    // and it must not be lost.
    EXPECT_EQ(roundTo(std::numeric_limits<double>::denorm_min(), 400),
              std::numeric_limits<double>::denorm_min());
}

TEST(Numbers, IntegerPartTruncatesTowardZero) {
    EXPECT_EQ(integerPart(20.4), 20);
    EXPECT_EQ(integerPart(20.99), 20);
    // Cuts toward zero; rounding down would give -21.
    EXPECT_EQ(integerPart(-20.4), -20);
    EXPECT_EQ(integerPart(0.99), 0);
    EXPECT_EQ(integerPart(-0.5), 0);
    EXPECT_EQ(integerPart(7), 7);
    // Too large for a 32-bit integer, so the result must not pass through one.
    EXPECT_EQ(integerPart(123456789012.5), 123456789012);
}

TEST(Numbers, AmountComparisonsAllowTheTolerance) {
    // The two values enclose the tolerance, which so lies between 0.00000005 and 0.0000002.
    const double tiny = 0.00000005; // below the tolerance
    const double small = 0.0000002; // above it
    struct Case {
        double a, b;
        bool ge, gt, le, lt;
    };
    // Within the tolerance two amounts count as equal: 1 + tiny against 1 is both ge and le,
    // neither gt nor lt. In each row gt is the opposite of le and lt the opposite of ge, so
    // callers can use either form.
    const Case cases[] = {
        {1, 1, true, false, true, false},         {1 + tiny, 1, true, false, true, false},
        {1 - tiny, 1, true, false, true, false},  {1 + small, 1, true, true, false, false},
        {1 - small, 1, false, false, true, true}, {0.1 + 0.2, 0.3, true, false, true, false},
        {5, 3, true, true, false, false},         {3, 5, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(amountGe(c.a, c.b), c.ge) << c.a << " >= " << c.b;
        EXPECT_EQ(amountGt(c.a, c.b), c.gt) << c.a << " > " << c.b;
        EXPECT_EQ(amountLe(c.a, c.b), c.le) << c.a << " <= " << c.b;
        EXPECT_EQ(amountLt(c.a, c.b), c.lt) << c.a << " < " << c.b;
    }
    EXPECT_TRUE(amountIsZero(tiny));
    // Zero covers both signs, and positive and negative start only beyond the tolerance, so a
    // small remainder of either sign belongs to exactly one of the three.
    EXPECT_TRUE(amountIsZero(-tiny));
    EXPECT_FALSE(amountIsZero(small));
    EXPECT_FALSE(amountIsPositive(tiny));
    EXPECT_TRUE(amountIsPositive(small));
    EXPECT_FALSE(amountIsNegative(-tiny));
    EXPECT_TRUE(amountIsNegative(-small));
}

} // namespace
} // namespace vt
