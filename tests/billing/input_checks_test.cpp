/*
 * Runs tables of typed texts through checkReadingBoxes and checkPaymentBoxes, which return either
 * a refusal or an empty optional. Both tables feed expectRefusal, a template because the two
 * checks have their own refusal and focus types. An empty message in a row stands for a pass, so
 * one column says both whether a refusal is due and what it must say.
 */
#include "billing/input_checks.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Focus = ReadingOutcome::Focus;

// A refusal exactly where a message is expected, with that message and focus.
template <typename Refusal, typename FocusType>
void expectRefusal(const std::optional<Refusal>& refusal, const QString& message, FocusType focus) {
    // The assertion leaves only this helper when it fails; the calling loop goes on with the next
    // row.
    ASSERT_EQ(refusal.has_value(), !message.isEmpty());
    // Without a refusal there is no focus to compare, so the Unchanged in a passing row only fills
    // the column.
    if (refusal) {
        EXPECT_EQ(refusal->message, message);
        EXPECT_EQ(refusal->focus, focus);
    }
}

TEST(InputChecks, ReadingBoxesAreRefusedWithTheirMessageAndFocus) {
    const QString date = QStringLiteral("请填写正确的抄表日期");
    const QString reading = QStringLiteral("请填写正确的本次表码");
    const QString order = QStringLiteral("一般情况本次表数应大于上次表数");
    struct Case {
        const char* newReading;
        const char* previousReading;
        QString date;
        QString message; // empty: passes
        Focus focus;
    };
    // Up to three decimals and surrounding blanks pass; a sign, an exponent or trailing letters
    // refuse the text as a whole, so 300abc is not read as 300. A reading equal to the previous
    // one passes, a lower one does not.
    const Case cases[] = {
        {"120", "100", QStringLiteral("2008年9月8日"), {}, Focus::Unchanged},
        {"100", "100", QStringLiteral("20080908"), {}, Focus::Unchanged},
        {"120", "100", QString(), date, Focus::DateBox},
        {"", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"120", "100", QStringLiteral("2008年2月30日"), date, Focus::DateBox},
        {"-1", "", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"1e10", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"99", "100", QStringLiteral("2008年9月8日"), order, Focus::NewReadingBox},
        {" 120.125 ", "100", QStringLiteral("2008年9月8日"), {}, Focus::Unchanged},
        {"300abc", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"3e2", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"+120", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
        {"120.1234", "100", QStringLiteral("2008年9月8日"), reading, Focus::NewReadingBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newReading);
        ReadingBoxes boxes{QStringLiteral("张三"), QString::fromUtf8(c.newReading),
                           QString::fromUtf8(c.previousReading), c.date};
        expectRefusal(checkReadingBoxes(boxes), c.message, c.focus);
    }
}

TEST(InputChecks, PaymentBoxesAreRefusedWithTheirMessageAndFocus) {
    using PaymentFocus = PaymentOutcome::Focus;
    const QString badFee = QStringLiteral("实收气费金额不正确,请重新填写");
    const QString badCash = QStringLiteral("实收现金金额不正确,请重新填写");
    struct Case {
        const char* fee;
        const char* cash;
        float lateFee;
        QString message; // empty: passes
        PaymentFocus focus;
    };
    // The cash must cover fee plus late fee to the fen: 50 + 1.35 = 51.35, so 51.35 passes and
    // 51.34 is refused, with the focus left where it is. Amounts take two decimals, hence 10.004
    // and 60.001 fail while 12.00 passes. An empty cash box passes when nothing is due.
    const Case cases[] = {
        {"50", "60", 1.35f, {}, PaymentFocus::Unchanged},
        {"50", "51.35", 1.35f, {}, PaymentFocus::Unchanged},
        {"0", "", 0, {}, PaymentFocus::Unchanged},
        {" 12 ", " 12.00 ", 0, {}, PaymentFocus::Unchanged},
        {"", "60", 0, QStringLiteral("您还未填入实收气费数目"), PaymentFocus::FeeBox},
        {"-5", "60", 0, badFee, PaymentFocus::FeeBox},
        {"1e9", "1e9", 0, badFee, PaymentFocus::FeeBox},
        {"1,234", "2000", 0, badFee, PaymentFocus::FeeBox},
        {"12abc", "60", 0, badFee, PaymentFocus::FeeBox},
        {"1e2", "200", 0, badFee, PaymentFocus::FeeBox},
        {"0x10", "60", 0, badFee, PaymentFocus::FeeBox},
        {"-0", "60", 0, badFee, PaymentFocus::FeeBox},
        {"+5", "60", 0, badFee, PaymentFocus::FeeBox},
        {"10.004", "60", 0, badFee, PaymentFocus::FeeBox},
        {"100000001", "100000001", 0, badFee, PaymentFocus::FeeBox},
        {"50", "-60", 0, badCash, PaymentFocus::CashBox},
        {"50", "60元", 0, badCash, PaymentFocus::CashBox},
        {"50", "60.001", 0, badCash, PaymentFocus::CashBox},
        {"50", "51.34", 1.35f, QStringLiteral("实收现金不能小于实收气费加滞纳金,否则你要短款了"),
         PaymentFocus::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fee) + " / " + c.cash);
        // The late fee goes in as whole fen, 1.35f becoming 135, so the sum is not compared in
        // single precision.
        expectRefusal(checkPaymentBoxes({QString::fromUtf8(c.fee), QString::fromUtf8(c.cash)},
                                        Fen::fromYuan(c.lateFee)),
                      c.message, c.focus);
    }
}

} // namespace
} // namespace vt
