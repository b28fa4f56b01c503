/*
 * Verifies money held as whole fen, hundredths of a yuan: parsing typed text, writing it back, and
 * converting from floating-point yuan. Text is read strictly and refused when it doesn't fit,
 * while stored numbers are rounded to the nearest fen with halves away from zero. roundTo serves
 * as the independent reference for the conversion from yuan.
 */
#include "platform/fen.h"
#include "platform/numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vt {
namespace {

TEST(Fen, ParsesOnlyPlainAmountsToTheFen) {
    struct Case {
        const char* text;
        bool negativeAllowed;
        std::optional<qint64> fen;
    };
    // Spaces around the number and a missing digit on one side of the point are accepted, but a
    // third decimal is refused rather than rounded. The whole part may have up to 15 digits. A
    // minus sign needs the caller's permission.
    const Case cases[] = {
        {"12", false, 1200},
        {"12.5", false, 1250},
        {"12.05", false, 1205},
        {" 0.07 ", false, 7},
        {".5", false, 50},
        {"5.", false, 500},
        {"0", false, 0},
        {"-3.2", true, -320},
        {"999999999999999.99", false, 99999999999999999},
        // refused
        {"", false, std::nullopt},
        {"  ", false, std::nullopt},
        {".", false, std::nullopt},
        {"-3.2", false, std::nullopt},
        {"-", true, std::nullopt},
        {"+3", false, std::nullopt},
        {"1.005", false, std::nullopt},
        {"1e3", false, std::nullopt},
        {"1,000", false, std::nullopt},
        {"1.2.3", false, std::nullopt},
        {"12元", false, std::nullopt},
        {"3 4", false, std::nullopt},
        {"１２", false, std::nullopt},
        {"1000000000000000", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Fen> parsed = Fen::parse(QString::fromUtf8(c.text), c.negativeAllowed);
        // Stops the test on a mismatch, since the value below may be read only when both sides
        // have one.
        ASSERT_EQ(parsed.has_value(), c.fen.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->fen(), *c.fen) << c.text;
        }
    }
}

TEST(Fen, TextIsThePlainNumber) {
    // Trailing zeros and a bare point are dropped, so 50 fen is 0.5 and 1200 is 12. Below one yuan
    // the sign must survive a whole part of zero, as in -0.05.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},
        {5, "0.05"},
        {50, "0.5"},
        {1200, "12"},
        {1205, "12.05"},
        {-5, "-0.05"},
        {-1250, "-12.5"},
        {10000001, "100000.01"},
        {99999999999999999, "999999999999999.99"},
    };
    for (const auto& [fen, text] : cases)
        EXPECT_EQ(Fen::fromFen(fen).text(), QString::fromUtf8(text)) << fen;
}

// A stored value becomes the fen its digits show, halves away from zero.
TEST(Fen, FromYuanRoundsTheDecimalValueOnce) {
    EXPECT_EQ(Fen::fromYuan(2.675).fen(), 268); // binary 2.67499999…
    EXPECT_EQ(Fen::fromYuan(-2.675).fen(), -268);
    EXPECT_EQ(Fen::fromYuan(0.1 + 0.2).fen(), 30);
    EXPECT_EQ(Fen::fromYuan(3.55f).fen(), 355); // binary 3.5499999…
    // Rounding in two steps would go wrong here: 1.004999 to three places is 1.005, which would
    // then become 101 fen.
    EXPECT_EQ(Fen::fromYuan(1.004999).fen(), 100);
    // NaN and infinity count as zero. Huge finite amounts don't fit into fen, so the next checks
    // fix just their sign.
    EXPECT_EQ(Fen::fromYuan(std::numeric_limits<double>::quiet_NaN()).fen(), 0);
    EXPECT_EQ(Fen::fromYuan(std::numeric_limits<double>::infinity()).fen(), 0);
    EXPECT_GT(Fen::fromYuan(1e300).fen(), 0);
    EXPECT_LT(Fen::fromYuan(-1e300).fen(), 0);
    // What a stored field gets back reads as the same amount.
    for (const qint64 fen : {qint64(1), qint64(355), qint64(123456789), qint64(-7)})
        EXPECT_EQ(Fen::fromYuan(Fen::fromFen(fen).yuan()).fen(), fen);
}

// Stored amounts take a shortcut to their fen; it must agree with rounding the decimal value.
TEST(Fen, FromYuanAgreesWithRoundingTheDecimalValue) {
    // The generic parameter keeps float and double apart, so roundTo sees the type that the tested
    // call gets.
    const auto rounded = [](auto yuan) { return std::llround(roundTo(yuan, 2) * 100.0); };
    for (qint64 fen = -30000; fen <= 3000000; fen += 7) {
        const double yuan = double(fen) / 100.0;
        // The offsets put values just below, at and above the half-fen boundary, where a shortcut
        // is most likely to differ; a third of the amount adds long fractions.
        for (const double v : {yuan, yuan + 0.004999, yuan + 0.005, yuan - 0.0049, yuan / 3.0}) {
            ASSERT_EQ(Fen::fromYuan(v).fen(), rounded(v)) << v;
            ASSERT_EQ(Fen::fromYuan(float(v)).fen(), rounded(float(v))) << v;
        }
    }
}

TEST(Fen, HundredthsOfAFenRoundHalvesAwayFromZero) {
    // The unit is 1/100 fen: 8650 is 86.5 fen and becomes 87, while -49 is under half a fen and
    // becomes 0.
    const std::pair<qint64, qint64> cases[] = {
        {0, 0},     {49, 0},  {50, 1},   {149, 1},   {150, 2},
        {8650, 87}, {-49, 0}, {-50, -1}, {-150, -2}, {-151, -2},
    };
    for (const auto& [hundredths, fen] : cases)
        EXPECT_EQ(Fen::fromHundredthsOfFen(hundredths).fen(), fen) << hundredths;
}

TEST(Fen, WholeYuanCutsTheFenTowardZero) {
    // Rounding down would turn -20.90 yuan into -21; cutting toward zero gives -20.
    EXPECT_EQ(Fen::fromFen(2090).wholeYuan().fen(), 2000);
    EXPECT_EQ(Fen::fromFen(-2090).wholeYuan().fen(), -2000);
    EXPECT_EQ(Fen::fromFen(99).wholeYuan().fen(), 0);
}

} // namespace
} // namespace vt
