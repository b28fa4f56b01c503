/*
 * Turns the text of a payment journal into dated amounts. journalPayments cuts the text into lines
 * and hands each to journalPayment, which reads the day, the gas fee and the late fee from left to
 * right between fixed labels. A line that fails at any point yields nothing and is skipped, so the
 * entries after it are still read.
 */
#include "store/payment_journal.h"

#include "platform/dates.h"

namespace vt {

namespace {

constexpr QStringView kFeeLabel = u"交气费:";
// Starts with 元, so the amount before it reaches Fen::parse without its unit.
constexpr QStringView kLateFeeLabel = u"元 滞纳金:";
constexpr QStringView kMeterLabel = u" 气表数 ";
constexpr QStringView kRoleLabel = u" 经办人:";

// The amount from the start of `rest` up to `label`, and `rest` moved past the label.
std::optional<Fen> amountBefore(QStringView& rest, QStringView label) {
    const qsizetype end = rest.indexOf(label);
    if (end < 0)
        return std::nullopt;
    const std::optional<Fen> amount = Fen::parse(rest.left(end));
    rest = rest.mid(end + label.size());
    return amount;
}

} // namespace

std::optional<JournalPayment> journalPayment(QStringView line) {
    const qsizetype at = line.indexOf(kFeeLabel);
    // Zero is refused as well: a label at the very start leaves no day before it.
    if (at <= 0)
        return std::nullopt;
    // The batch settlement's six blanks before the day are read past like any blanks.
    const std::optional<QDate> day = textToDay(line.left(at));
    if (!day)
        return std::nullopt;
    QStringView rest = line.mid(at + kFeeLabel.size());
    const std::optional<Fen> gasFee = amountBefore(rest, kLateFeeLabel);
    if (!gasFee)
        return std::nullopt;
    const std::optional<Fen> lateFee = amountBefore(rest, kMeterLabel);
    // This label follows the amounts, so a line cut short before it is not taken as a payment.
    if (!lateFee || !rest.contains(kRoleLabel))
        return std::nullopt;
    return JournalPayment{*day, *gasFee, *lateFee};
}

QList<JournalPayment> journalPayments(const QString& journal) {
    QList<JournalPayment> payments;
    const QStringView text(journal);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The last line may lack a line feed; start then becomes size + 1, which ends the loop.
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const std::optional<JournalPayment> payment = journalPayment(line))
            payments.append(*payment);
        start = end + 1;
    }
    return payments;
}

} // namespace vt
