#include "billing/input_checks.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/typed_number.h"

namespace vt {

namespace {

using Focus = ReadingOutcome::Focus;

// A meter shows at most nine digits; anything beyond is a typing error.
constexpr double kLargestReading = 1e9;
// No counter payment comes near a hundred million yuan; a larger amount is a typing error.
constexpr Fen kLargestAmount = Fen::fromFen(100'000'000LL * 100);

const QString kDateMessage = QStringLiteral("请填写正确的抄表日期");
const QString kReadingMessage = QStringLiteral("请填写正确的本次表码");
const QString kFeeMessage = QStringLiteral("实收气费金额不正确,请重新填写");
const QString kCashMessage = QStringLiteral("实收现金金额不正确,请重新填写");

bool isBlank(const QString& box) {
    return box.trimmed().isEmpty();
}

// A plain amount of yuan and fen up to a hundred million; an empty box is 0.
std::optional<Fen> saneAmount(const QString& box) {
    if (isBlank(box))
        return Fen();
    const std::optional<Fen> amount = Fen::parse(box);
    if (!amount || *amount > kLargestAmount)
        return std::nullopt;
    return amount;
}

} // namespace

std::optional<ReadingRefusal> checkReadingBoxes(const ReadingBoxes& boxes) {
    if (boxes.date.isEmpty())
        return ReadingRefusal{kDateMessage, Focus::DateBox};
    if (boxes.newReading.isEmpty())
        return ReadingRefusal{kReadingMessage, Focus::NewReadingBox};
    if (!textToDate(boxes.date))
        return ReadingRefusal{kDateMessage, Focus::DateBox};
    // The whole text is the reading: "300abc" or "3e2" is no reading of 300.
    const TypedNumber newReading = readTypedNumber(boxes.newReading, kReadingRule);
    if (!newReading.isNumber() || newReading.value > kLargestReading)
        return ReadingRefusal{kReadingMessage, Focus::NewReadingBox};
    // Meter order against the previous value shown.
    if (!amountGe(newReading.value, textToNumber(boxes.previousReading)))
        return ReadingRefusal{QStringLiteral("一般情况本次表数应大于上次表数"),
                              Focus::NewReadingBox};
    return std::nullopt;
}

double typedReading(const ReadingBoxes& boxes) {
    return readTypedNumber(boxes.newReading, kReadingRule).value;
}

std::optional<PaymentRefusal> checkPaymentBoxes(const PaymentBoxes& boxes, Fen lateFee) {
    using PaymentFocus = PaymentOutcome::Focus;
    // Text that is not a plain amount would book its first digits, or nothing, while the journal
    // and the receipt repeat the text.
    if (isBlank(boxes.fee))
        return PaymentRefusal{QStringLiteral("您还未填入实收气费数目"), PaymentFocus::FeeBox};
    const std::optional<Fen> fee = saneAmount(boxes.fee);
    if (!fee)
        return PaymentRefusal{kFeeMessage, PaymentFocus::FeeBox};
    const std::optional<Fen> cash = saneAmount(boxes.cash);
    if (!cash)
        return PaymentRefusal{kCashMessage, PaymentFocus::CashBox};
    if (*cash < *fee + lateFee)
        return PaymentRefusal{QStringLiteral("实收现金不能小于实收气费加滞纳金,否则你要短款了"),
                              PaymentFocus::Unchanged};
    return std::nullopt;
}

Fen typedAmount(const QString& box) {
    return saneAmount(box).value_or(Fen());
}

} // namespace vt
