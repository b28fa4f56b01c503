/*
 * Pins the exact wording of two texts worked out from the payment amounts: the total with the
 * change or shortfall, and the hint on choosing a fee that avoids small change.
 */
#include "billing/payment.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

const QString kFixedExample =
    QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数\r\n"
                   "比如滞纳金为1.35元实收气费栏可填8.65元或98.65元均可");

TEST(PaymentTexts, ChangeDueShowsTotalAndChangeOrShortfall) {
    struct Case {
        const char* fee;
        const char* cash;
        float lateFee;
        const char* expected;
    };
    // A fee of 50 and a late fee of 1.35 make 51.35, so 60 in cash gives 8.65 back and 50 falls
    // short by 1.35. Unlike postPayment, this text accepts a number followed by other characters:
    // "12.5元" counts as 12.5.
    const Case cases[] = {
        {"50", "60", 1.35f, "实收气费加滞纳金 51.35\r\n找零8.65"},
        {"50", "50", 1.35f, "实收气费加滞纳金 51.35\r\n实收现金还差1.35"},
        // exactly enough cash is no shortfall
        {"50", "51.35", 1.35f, "实收气费加滞纳金 51.35\r\n找零0"},
        // empty boxes read as 0
        {"", "", 0.0f, "实收气费加滞纳金 0\r\n找零0"},
        {"", "20", 2.5f, "实收气费加滞纳金 2.5\r\n找零17.5"},
        {"12.5元", "", 0.0f, "实收气费加滞纳金 12.5\r\n实收现金还差12.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(changeDueText(QString::fromUtf8(c.fee), QString::fromUtf8(c.cash),
                                Fen::fromYuan(c.lateFee)),
                  QString::fromUtf8(c.expected))
            << c.fee << " / " << c.cash << " / " << c.lateFee;
    }
}

TEST(PaymentTexts, RoundingHintNamesTheFeesThatMakeWholeSums) {
    // The suggested fees fill the late fee up to 10 and to 100: 10 - 1.35 = 8.65 and 100 - 1.35 =
    // 98.65.
    EXPECT_EQ(roundingHint(Fen::fromYuan(1.35f)),
              QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数,\r\n"
                             "此滞纳金为1.35元实收气费栏可填8.65元或98.65元均可."));
    EXPECT_EQ(roundingHint(Fen::fromYuan(0.07f)),
              QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数,\r\n"
                             "此滞纳金为0.07元实收气费栏可填9.93元或99.93元均可."));
}

TEST(PaymentTexts, RoundingHintFallsBackToTheFixedExample) {
    // no late fee, a late fee of 10 or more
    for (float lateFee : {0.0f, 12.4f, 10.0f})
        EXPECT_EQ(roundingHint(Fen::fromYuan(lateFee)), kFixedExample) << lateFee;
}

} // namespace
} // namespace vt
