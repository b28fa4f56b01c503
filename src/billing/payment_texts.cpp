#include "billing/payment.h"
#include "platform/numbers.h"

#include <cmath>

namespace vt {

QString changeDueText(const QString& feeText, const QString& cashText, float lateFee) {
    const double cash = textToNumber(cashText);
    const double fee = textToNumber(feeText);
    const float due = float(cash - fee - lateFee);
    QString text = QStringLiteral("实收气费加滞纳金 ") + numberToText(round2(fee + lateFee));
    if (amountGe(due, 0))
        text += QStringLiteral("\r\n找零") + numberToText(round2(due));
    else
        text += QStringLiteral("\r\n实收现金还差") + numberToText(round2(-due));
    return text;
}

QString roundingHint(float lateFee) {
    if (std::fabs(lateFee) > kTolerance && amountLt(lateFee, 10)) {
        return QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数,\r\n此滞纳金为") +
               numberToText(lateFee) + QStringLiteral("元实收气费栏可填") +
               numberToText(round2(10 - double(lateFee))) + QStringLiteral("元或") +
               numberToText(round2(100 - double(lateFee))) + QStringLiteral("元均可.");
    }
    return QStringLiteral("如果不方便找零可将带零尾的滞纳金和实收气费凑成整数\r\n"
                          "比如滞纳金为1.35元实收气费栏可填8.65元或98.65元均可");
}

} // namespace vt
