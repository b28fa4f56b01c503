// The reading and payment boxes: any typed texts are refused or give amounts and readings in
// range that are the whole text (a plain number, read the same by the first-digits reading of
// stored numbers); the payment window's note is made for any texts.
#include "billing/input_checks.h"
#include "fuzz_support.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/typed_number.h"

#include <QStringList>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    // Boxes separated by a 0 byte: new reading, previous reading, date, fee, cash, late fee.
    const QList<QByteArray> parts = fuzz::bytesOf(data, size).split('\0');
    const auto part = [&](int i) {
        return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
    };
    ReadingBoxes reading;
    reading.name = QStringLiteral("张三");
    reading.newReading = part(0);
    reading.previousReading = part(1);
    reading.date = part(2);
    // Only blanks around a plain number: nothing of the text is left unread.
    const auto wholeNumber = [](const QString& text, double value, int decimals) {
        const QString t = text.trimmed();
        const qsizetype point = t.indexOf(u'.');
        for (const QChar c : t)
            if (!(c >= u'0' && c <= u'9') && c != u'.')
                return false;
        return (point < 0 || t.size() - point - 1 <= decimals) && textToNumber(t) == value;
    };
    if (!checkReadingBoxes(reading)) {
        const double value = typedReading(reading);
        fuzz::check(value >= 0 && value <= 1e9);
        fuzz::check(wholeNumber(reading.newReading, value, 3));
        fuzz::check(textToDate(reading.date).has_value());
    }
    PaymentBoxes payment{part(3), part(4)};
    const Fen lateFee = Fen::fromYuan(std::fmin(1e6, std::fmax(0, textToNumber(part(5)))));
    if (!checkPaymentBoxes(payment, lateFee)) {
        const Fen fee = typedAmount(payment.fee);
        const Fen cash = typedAmount(payment.cash);
        const Fen most = Fen::fromFen(100'000'000LL * 100);
        fuzz::check(!fee.isNegative() && fee <= most && !cash.isNegative() && cash <= most);
        fuzz::check(cash >= fee + lateFee);
        fuzz::check(wholeNumber(payment.fee, fee.yuan(), 2));
        fuzz::check(payment.cash.trimmed().isEmpty() || wholeNumber(payment.cash, cash.yuan(), 2));
    }
    fuzz::check(!changeDueText(payment.fee, payment.cash, lateFee).isEmpty());
    fuzz::check(!roundingHint(lateFee).isEmpty());
    return 0;
}
