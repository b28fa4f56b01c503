#include "platform/fen.h"

#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace vt {

namespace {

// Beyond 15 digits before the point a parsed amount could no longer be told to the fen by a
// double, and nothing the office keeps comes near it.
constexpr int kMostWholeDigits = 15;

// The largest number of yuan whose fen a double still tells apart.
constexpr double kLargestYuan = 9e13;

Fen fromRoundedYuan(double rounded) {
    if (!std::isfinite(rounded))
        return {};
    if (rounded >= kLargestYuan)
        return Fen::fromFen(qint64(kLargestYuan) * 100);
    if (rounded <= -kLargestYuan)
        return Fen::fromFen(-qint64(kLargestYuan) * 100);
    // `rounded` is the double nearest a two-decimal amount, so times 100 it lies within a
    // rounding error of a whole number.
    return Fen::fromFen(std::llround(rounded * 100.0));
}

} // namespace

std::optional<Fen> Fen::parse(QStringView text, bool negativeAllowed) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && text.front() == u'-') {
        if (!negativeAllowed)
            return std::nullopt;
        negative = true;
        text = text.mid(1);
    }
    qint64 whole = 0, cents = 0;
    int wholeDigits = 0, decimals = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (point) {
            if (++decimals > 2)
                return std::nullopt;
            cents = cents * 10 + digit;
        } else {
            if (++wholeDigits > kMostWholeDigits)
                return std::nullopt;
            whole = whole * 10 + digit;
        }
    }
    if (wholeDigits + decimals == 0)
        return std::nullopt;
    if (decimals == 1)
        cents *= 10;
    const qint64 fen = whole * 100 + cents;
    return Fen(negative ? -fen : fen);
}

namespace {

// A stored amount is whole fen already: times 100 it lies within a rounding error of a whole
// number, and rounding its decimal value would give that number. Found that way, without the
// decimal text, a walk that sums the ledger's amounts costs no more than adding doubles. Below
// `largest` the significant digits that roundTo reads hold a third decimal, so being within
// `near` of a whole fen settles the rounding; anything else takes the decimal rounding.
std::optional<qint64> wholeFen(double yuan, double largest, double near) {
    if (!(std::fabs(yuan) < largest))
        return std::nullopt;
    const double scaled = yuan * 100.0;
    const double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) >= near)
        return std::nullopt;
    return qint64(whole);
}

} // namespace

Fen Fen::fromYuan(double yuan) {
    if (const std::optional<qint64> fen = wholeFen(yuan, 1e9, 1e-6))
        return Fen(*fen);
    return fromRoundedYuan(roundTo(yuan, 2));
}

Fen Fen::fromYuan(float yuan) {
    if (const std::optional<qint64> fen = wholeFen(double(yuan), 1e4, 0.05))
        return Fen(*fen);
    return fromRoundedYuan(roundTo(yuan, 2));
}

Fen Fen::fromHundredthsOfFen(qint64 hundredths) {
    const qint64 whole = hundredths / 100;
    const qint64 rest = hundredths % 100; // carries the sign of `hundredths`
    if (rest >= 50)
        return Fen(whole + 1);
    if (rest <= -50)
        return Fen(whole - 1);
    return Fen(whole);
}

QString Fen::text() const {
    const qint64 size = fen_ < 0 ? -fen_ : fen_;
    QString text = QString::number(size / 100);
    if (const qint64 cents = size % 100; cents != 0) {
        text += u'.';
        text += QChar(u'0' + int(cents / 10));
        if (cents % 10 != 0)
            text += QChar(u'0' + int(cents % 10));
    }
    return fen_ < 0 ? u'-' + text : text;
}

} // namespace vt
