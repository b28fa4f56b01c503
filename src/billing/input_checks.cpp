#include "billing/input_checks.h"

#include "platform/dates.h"
#include "platform/numbers.h"

#include <cmath>

namespace vt {

namespace {

using Focus = ReadingOutcome::Focus;

// A meter shows at most nine digits; anything beyond is a typing error.
constexpr double kLargestReading = 1e9;
// No counter payment comes near a hundred million yuan; a larger amount is a typing error.
constexpr double kLargestAmount = 1e8;

const QString kDateMessage = QStringLiteral("请填写正确的抄表日期");
const QString kReadingMessage = QStringLiteral("请填写正确的本次表码");

bool saneAmount(double amount) {
    return std::isfinite(amount) && amount >= 0 && amount <= kLargestAmount;
}

} // namespace

std::optional<ReadingRefusal> checkReadingBoxes(const ReadingBoxes& boxes) {
    if (boxes.date.isEmpty())
        return ReadingRefusal{kDateMessage, Focus::DateBox};
    if (boxes.newReading.isEmpty())
        return ReadingRefusal{kReadingMessage, Focus::NewReadingBox};
    if (!textToDate(boxes.date))
        return ReadingRefusal{kDateMessage, Focus::DateBox};
    const double newReading = textToNumber(boxes.newReading);
    // Text that is no number would read as a reading of 0, which a meter at 0 would take.
    if (!std::isfinite(newReading) || newReading < 0 || newReading > kLargestReading ||
        numberTextKind(boxes.newReading) != NumberText::Number)
        return ReadingRefusal{kReadingMessage, Focus::NewReadingBox};
    // Meter order against the previous value shown.
    if (!amountGe(newReading, textToNumber(boxes.previousReading)))
        return ReadingRefusal{QStringLiteral("一般情况本次表数应大于上次表数"),
                              Focus::NewReadingBox};
    return std::nullopt;
}

std::optional<PaymentRefusal> checkPaymentBoxes(const PaymentBoxes& boxes, float lateFee) {
    if (boxes.fee.isEmpty())
        return PaymentRefusal{QStringLiteral("您还未填入实收气费数目"), true};
    const double fee = textToNumber(boxes.fee);
    if (!saneAmount(fee))
        return PaymentRefusal{QStringLiteral("实收气费金额不正确,请重新填写"), true};
    const double cash = textToNumber(boxes.cash);
    if (!saneAmount(cash))
        return PaymentRefusal{QStringLiteral("实收现金金额不正确,请重新填写"), false};
    if (amountLt(cash, round2(fee + lateFee)))
        return PaymentRefusal{QStringLiteral("实收现金不能小于实收气费加滞纳金,否则你要短款了"),
                              false};
    return std::nullopt;
}

} // namespace vt
