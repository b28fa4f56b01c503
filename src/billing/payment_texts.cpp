#include "billing/payment.h"
#include "platform/numbers.h"

namespace vt {

namespace {

// The note follows the boxes while they are typed, so it reads them the forgiving way; the
// posting itself checks them as a whole.
Fen typedSoFar(const QString& box) {
    return Fen::fromYuan(textToNumber(box));
}

} // namespace

QString changeDueText(const QString& feeText, const QString& cashText, Fen lateFee) {
    const Fen total = typedSoFar(feeText) + lateFee;
    const Fen due = typedSoFar(cashText) - total;
    QString text = QStringLiteral("实收气费加滞纳金 ") + total.text();
    if (!due.isNegative())
        text += QStringLiteral("\r\n找零") + due.text();
    else
        text += QStringLiteral("\r\n实收现金还差") + (-due).text();
    return text;
}

QString roundingHint(Fen lateFee) {
    const Fen ten = Fen::fromFen(1000);
    if (!lateFee.isZero() && lateFee < ten) {
        return QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数,\r\n此滞纳金为") +
               lateFee.text() + QStringLiteral("元实收气费栏可填") + (ten - lateFee).text() +
               QStringLiteral("元或") + (ten * 10 - lateFee).text() + QStringLiteral("元均可.");
    }
    return QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数\r\n"
                          "比如滞纳金为1.35元实收气费栏可填8.65元或98.65元均可");
}

} // namespace vt
