#pragma once

#include <QString>

namespace vt {

// A number a clerk types into a box (an amount, a meter reading, a count), read as a whole: the
// text, with the blanks around it set aside, must be a plain decimal number — ASCII digits with at
// most one decimal point ("12", "12.5", ".5", "5."), a leading "-" only in a box whose value may
// be negative, and no more decimals than the box holds. Signs "+", thousands separators,
// exponents, hexadecimal, full-width digits and any other character make the text no number, so
// that what is booked is always what the clerk sees in the box. Numbers stored in files are read
// with textToNumber instead.
struct TypedNumberRule {
    int decimals = 2;             // decimals the box holds; 0 for whole numbers
    bool negativeAllowed = false; // a leading "-" is allowed
};

// Money in yuan to the fen, never negative: the fee and cash boxes, minimum charges.
inline constexpr TypedNumberRule kAmountRule{2, false};
// A balance, negative when the customer has paid in advance.
inline constexpr TypedNumberRule kBalanceRule{2, true};
// A meter reading or a volume in cubic metres, to the litre.
inline constexpr TypedNumberRule kReadingRule{3, false};
// A unit price in yuan per cubic metre.
inline constexpr TypedNumberRule kPriceRule{4, false};
// A count or another whole number.
inline constexpr TypedNumberRule kCountRule{0, false};

struct TypedNumber {
    enum class Kind {
        Number,          // `value` holds it (infinite when beyond what a double holds)
        Empty,           // nothing but blanks
        NotNumber,       // not a plain decimal number
        Negative,        // a "-" in a box that takes no negative value
        TooManyDecimals, // more decimals than the box holds
    };
    Kind kind = Kind::Empty;
    double value = 0;

    bool isNumber() const { return kind == Kind::Number; }
};

TypedNumber readTypedNumber(const QString& text, TypedNumberRule rule);

} // namespace vt
