#include "platform/money_numerals.h"

#include "platform/numbers.h"

#include <cmath>

namespace vt {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaces = QStringLiteral(" 拾佰仟"); // the place within a group of four digits

// The unit that closes the group ending at `position` (counted from 0 at the 元 digit), or the
// empty text when that group has no non-zero digit and needs no unit.
QString groupUnit(const QString& digits, int position) {
    const int last = int(digits.size()) - 1;
    const auto nonZeroFrom = [&](int from, int to) {
        for (int p = from; p <= to && p <= last; ++p) {
            if (digits[last - p] != u'0')
                return true;
        }
        return false;
    };
    if (position % 8 == 0) // 亿: everything above it counts, 壹万亿 keeps its 亿
        return nonZeroFrom(position, last) ? QStringLiteral("亿") : QString();
    return nonZeroFrom(position, position + 3) ? QStringLiteral("万") : QString();
}

} // namespace

QString capitalMoney(double amount) {
    const double rounded = round2(amount);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e15)
        return {};
    const QString text = numberToText(std::fabs(rounded));
    const qsizetype point = text.indexOf(u'.');
    const QString yuan = point < 0 ? text : text.left(point);
    const QString fen = (point < 0 ? QString() : text.mid(point + 1)).leftJustified(2, u'0');
    const QChar jiaoDigit = fen[0];
    const QChar fenDigit = fen[1];

    QString out;
    if (rounded < 0)
        out += QStringLiteral("负");
    bool zeroPending = false;
    const int last = int(yuan.size()) - 1;
    const bool hasYuan = yuan != QStringLiteral("0");
    if (hasYuan) {
        for (int position = last; position >= 0; --position) {
            const QChar digit = yuan[last - position];
            if (digit == u'0') {
                zeroPending = true;
            } else {
                if (zeroPending)
                    out += kDigits[0];
                zeroPending = false;
                out += kDigits[digit.digitValue()];
                if (position % 4 != 0)
                    out += kPlaces[position % 4];
            }
            if (position > 0 && position % 4 == 0)
                out += groupUnit(yuan, position);
        }
        out += QStringLiteral("元");
    }
    if (jiaoDigit == u'0' && fenDigit == u'0')
        return hasYuan ? out + QStringLiteral("整") : out + QStringLiteral("零元整");
    if (jiaoDigit != u'0') {
        if (hasYuan && zeroPending)
            out += kDigits[0];
        out += kDigits[jiaoDigit.digitValue()] + QStringLiteral("角");
    } else if (hasYuan) {
        out += kDigits[0];
    }
    if (fenDigit != u'0')
        out += kDigits[fenDigit.digitValue()] + QStringLiteral("分");
    return out;
}

} // namespace vt
