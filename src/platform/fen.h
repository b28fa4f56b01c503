#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace vt {

// An amount of money as a whole number of fen (0.01 yuan). Sums and differences are exact; a
// value with more decimals (a product with a price or a day count) becomes a Fen in exactly one
// place, where it is rounded to the fen, halves away from zero.
class Fen {
public:
    constexpr Fen() = default;
    static constexpr Fen fromFen(qint64 fen) { return Fen(fen); }

    // A plain decimal amount in yuan as a whole text (blanks around it ignored): ASCII digits with
    // at most one decimal point and at most two decimals ("12", "12.5", ".5", "5."), a leading
    // "-" only when `negativeAllowed`, at most 15 digits before the point. Anything else (empty
    // text, signs "+", exponents, separators, a third decimal) is no amount.
    static std::optional<Fen> parse(QStringView text, bool negativeAllowed = false);

    // A number of yuan rounded to the fen on its decimal value: 15 significant digits of a double,
    // 7 of a float (so a stored 2.675 is 2.68 and 3.55f is 3.55). Infinity and NaN give 0; values
    // beyond what a Fen holds give its largest or smallest value.
    static Fen fromYuan(double yuan);
    static Fen fromYuan(float yuan);

    // `hundredths` of a fen rounded to the fen: a percentage of an amount, worked out exactly.
    static Fen fromHundredthsOfFen(qint64 hundredths);

    constexpr qint64 fen() const { return fen_; }
    // The nearest double to the amount in yuan: what a stored field receives.
    double yuan() const { return double(fen_) / 100.0; }
    // The plain text of the amount: no trailing zeros, no trailing point, "-" for negatives, "0"
    // for nothing; the same text numberToText writes for the amount.
    QString text() const;

    // The whole yuan of the amount, the fen cut off toward zero: 20.9 gives 20, -20.9 gives -20.
    constexpr Fen wholeYuan() const { return Fen(fen_ / 100 * 100); }

    constexpr bool isZero() const { return fen_ == 0; }
    constexpr bool isPositive() const { return fen_ > 0; }
    constexpr bool isNegative() const { return fen_ < 0; }

    constexpr Fen operator-() const { return Fen(-fen_); }
    constexpr Fen operator+(Fen other) const { return Fen(fen_ + other.fen_); }
    constexpr Fen operator-(Fen other) const { return Fen(fen_ - other.fen_); }
    constexpr Fen operator*(qint64 times) const { return Fen(fen_ * times); }
    constexpr Fen& operator+=(Fen other) {
        fen_ += other.fen_;
        return *this;
    }
    constexpr Fen& operator-=(Fen other) {
        fen_ -= other.fen_;
        return *this;
    }
    constexpr auto operator<=>(const Fen&) const = default;

private:
    constexpr explicit Fen(qint64 fen) : fen_(fen) {}
    qint64 fen_ = 0;
};

} // namespace vt
