/*
 * Checks the typed text character by character while copying it to `number`, then tests it against
 * the box's rule and converts it last.
 */
#include "platform/typed_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace vt {

TypedNumber readTypedNumber(const QString& text, TypedNumberRule rule) {
    using Kind = TypedNumber::Kind;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {Kind::Empty, 0};
    std::string number;
    qsizetype i = 0;
    const bool negative = t.front() == u'-';
    if (negative) {
        number.push_back('-');
        ++i;
    }
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return {Kind::NotNumber, 0};
        }
        number.push_back(char(c.unicode()));
    }
    if (digits == 0)
        return {Kind::NotNumber, 0};
    // Tested after the digits, so "-" or "-abc" is NotNumber, and only a well-formed "-5" is
    // Negative.
    if (negative && !rule.negativeAllowed)
        return {Kind::Negative, 0};
    // A whole-number box refuses even a bare point: "5." has no decimals but still gives
    // TooManyDecimals.
    if (decimals > rule.decimals || (point && rule.decimals == 0))
        return {Kind::TooManyDecimals, 0};
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::fixed);
    // from_chars leaves `value` unchanged when out of range, so without this a huge number would
    // read as 0.
    if (result.ec == std::errc::result_out_of_range)
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
    // "-0" is 0.
    return {Kind::Number, value == 0 ? 0.0 : value};
}

} // namespace vt
