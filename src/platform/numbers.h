#pragma once

#include <QString>
#include <QtGlobal>

namespace vt {

// Reads a number the way the office has always typed it. Blanks around the text are ignored;
// then the longest leading part that forms a number is read and the rest is ignored:
//   an optional sign "+" or "-", decimal digits with at most one decimal point "." (at least one
//   digit in all), and optionally an exponent "e" or "E" with an optional sign and at least one
//   digit (an "e" not followed by digits is not part of the number).
// Only the ASCII digits 0-9 count: full-width digits, thousands separators, blanks inside the
// number and everything after the number end it. So "5号" is 5, "12.5元" is 12.5, " 7 " is 7,
// "1,000" is 1, "3 4" is 3, "0x1A" is 0, "1e3" is 1000, ".5" is 0.5, "5." is 5. A text that does
// not start with a number ("", "abc", "１２", "- 1", ".") gives 0, and so does a number too large
// for a double.
double textToNumber(const QString& text);

// What textToNumber finds at the start of `text`: a number a double holds (one too small to tell
// from 0 counts), no number at all, or a number too large for a double. The last two read as 0.
enum class NumberText { Number, NoNumber, TooLarge };
NumberText numberTextKind(const QString& text);

// The plain number-to-text form used in every shown and stored text: decimal notation, never an
// exponent, no thousands separator, no trailing zeros and no trailing point, a "-" for negatives.
// A double is written with up to 15 significant digits, so 0.1 + 0.2 gives "0.3", 1e-7 gives
// "0.0000001" and -0 gives "0". A float (single precision) is written with up to 7 significant
// digits, so 3.55f gives "3.55". Beyond what those digits hold (a double from 1e15 on, a float
// from 1e7 on) the shortest text that reads back as the same value is written instead, so whole
// numbers are never cut. Infinity and NaN give "0". Pass a single-precision value as a float:
// widened to a double, 3.55f writes as "3.54999995231628".
QString numberToText(double value);
QString numberToText(float value);
QString numberToText(int value);
QString numberToText(qint64 value);

// Rounds to `decimals` places (negative values round to tens, hundreds, ...) on the decimal value
// of the number, halves away from zero. The decimal value of a double is its 15-significant-digit
// text (numberToText), of a float its 7-significant-digit text, so a stored 2.675 (binary
// 2.67499999...) rounds to 2.68 and 0.1f to 0.1. The result is the double nearest to the rounded
// decimal; a negative result that rounds to zero is +0. Values beyond 15 (float: 7) digits are
// rounded on the same text numberToText writes for them. Infinity and NaN are returned unchanged.
double roundTo(double value, int decimals);
double roundTo(float value, int decimals);
// roundTo(value, 2): amounts in yuan to the fen. The float form gives a double, so that
// fee + round2(lateFee) is the exact sum of two 2-decimal amounts.
double round2(double value);
double round2(float value);

// The integer part, truncated toward zero: 20.9 gives 20, -20.9 gives -20.
double integerPart(double value);

// Amount comparisons allow for the error of binary fractions: two amounts closer than
// kTolerance count as equal. a >= b holds when a - b >= -kTolerance, a > b when
// a - b > kTolerance; <= and < are their opposites.
constexpr double kTolerance = 0.0000001;
inline bool amountGe(double a, double b) {
    return a - b >= -kTolerance;
}
inline bool amountGt(double a, double b) {
    return a - b > kTolerance;
}
inline bool amountLe(double a, double b) {
    return a - b <= kTolerance;
}
inline bool amountLt(double a, double b) {
    return a - b < -kTolerance;
}
// Greater than zero: more than kTolerance.
inline bool amountIsPositive(double a) {
    return a > kTolerance;
}
// Less than zero: below -kTolerance.
inline bool amountIsNegative(double a) {
    return a < -kTolerance;
}
// Zero: within kTolerance of it.
inline bool amountIsZero(double a) {
    return a >= -kTolerance && a <= kTolerance;
}

} // namespace vt
