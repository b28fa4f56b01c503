#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vt {

namespace {

// A decimal number: sign, significant digits d1 d2 ... dn without trailing zeros (empty for
// zero), and the power of ten of d1, so the value is d1.d2...dn x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// From here on 15 (float: 7) significant digits no longer hold the whole part.
constexpr double kExactFrom = 1e15;
constexpr float kExactFromFloat = 1e7f;

// Parses the scientific text "-d.ddde+XX" written by printf or to_chars.
Decimal parseScientific(const char* text) {
    Decimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    if (*p == 'e' || *p == 'E')
        d.exponent = std::atoi(p + 1);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d = Decimal{};
    return d;
}

// The value rounded to `significant` digits (the exact binary value rounded, as printf's "%.*e"
// does, at a fraction of its cost).
Decimal decimalOf(double value, int significant) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf - 1, value,
                                      std::chars_format::scientific, significant - 1);
    *result.ptr = '\0';
    return parseScientific(buf);
}

// The shortest decimal that reads back as exactly this value.
template <typename Real> Decimal exactDecimalOf(Real value) {
    char buf[64];
    const auto result =
        std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *result.ptr = '\0';
    return parseScientific(buf);
}

// The decimal value of a number: what numberToText writes and roundTo rounds.
Decimal decimalValue(double value) {
    return std::fabs(value) < kExactFrom ? decimalOf(value, 15) : exactDecimalOf(value);
}

Decimal decimalValue(float value) {
    return std::fabs(value) < kExactFromFloat ? decimalOf(double(value), 7) : exactDecimalOf(value);
}

Decimal roundDecimal(Decimal d, int decimals) {
    const int keep = d.exponent + 1 + decimals; // digits before the rounding place
    if (keep >= int(d.digits.size()))
        return d;
    if (keep < 0)
        return Decimal{};
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return Decimal{};
    return d;
}

double toDouble(const Decimal& d) {
    if (d.digits.empty())
        return 0.0;
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" +
                             std::to_string(d.exponent - int(d.digits.size()) + 1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // A decimal rounded up past the largest double (1.79769313486232e308 from the largest
        // double itself) is nearest to the largest double; one below the smallest is nearest 0.
        const double nearest = d.exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
        return d.negative ? -nearest : nearest;
    }
    return value;
}

QString plainText(const Decimal& d) {
    if (d.digits.empty())
        return QStringLiteral("0");
    const int n = int(d.digits.size());
    const int whole = d.exponent + 1; // digits before the point
    std::string text = d.negative ? "-" : "";
    if (whole <= 0) {
        text += "0." + std::string(std::size_t(-whole), '0') + d.digits;
    } else if (whole >= n) {
        text += d.digits + std::string(std::size_t(whole - n), '0');
    } else {
        text += d.digits.substr(0, std::size_t(whole)) + "." + d.digits.substr(std::size_t(whole));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

namespace {

// Reads the number `text` starts with into `value` (0 for none, or one too large or too small for
// a double) and tells which of the three it was.
NumberText scanNumber(const QString& text, double& value) {
    value = 0.0;
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    std::string number;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            number.push_back('-');
        ++i;
    }
    std::string whole, fraction;
    while (i < n && isAsciiDigit(t[i]))
        whole.push_back(char(t[i++].unicode()));
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(t[i]))
            fraction.push_back(char(t[i++].unicode()));
    }
    if (whole.empty() && fraction.empty())
        return NumberText::NoNumber;
    number += (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
    long long exponentValue = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            exponent.push_back(char(t[j++].unicode()));
        const qsizetype firstDigit = j;
        while (j < n && isAsciiDigit(t[j])) {
            exponentValue =
                std::min<long long>(exponentValue * 10 + (t[j].unicode() - u'0'), 1'000'000'000);
            exponent.push_back(char(t[j++].unicode()));
        }
        if (j > firstDigit)
            number += exponent;
        else
            exponentValue = 0;
        if (exponent.size() > 1 && exponent[1] == '-')
            exponentValue = -exponentValue;
    }
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc())
        return NumberText::Number;
    value = 0.0;
    // Out of range: too large when the number has digits before the point beyond what the
    // exponent takes away, too small (as good as 0) otherwise.
    const auto firstSignificant = whole.find_first_not_of('0');
    const long long wholeDigits = firstSignificant == std::string::npos
                                      ? 0
                                      : static_cast<long long>(whole.size() - firstSignificant);
    return wholeDigits + exponentValue > 0 ? NumberText::TooLarge : NumberText::Number;
}

} // namespace

double textToNumber(const QString& text) {
    double value = 0.0;
    scanNumber(text, value);
    return value;
}

NumberText numberTextKind(const QString& text) {
    double value = 0.0;
    return scanNumber(text, value);
}

QString numberToText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // A whole number below kExactFrom is its digits (lists are full of them, zeros above all).
    if (std::fabs(value) < kExactFrom && value == std::trunc(value))
        return QString::number(qint64(value));
    return plainText(decimalValue(value));
}

QString numberToText(float value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (std::fabs(value) < kExactFromFloat && value == std::trunc(value))
        return QString::number(qint64(value));
    return plainText(decimalValue(value));
}

QString numberToText(int value) {
    return QString::number(value);
}

QString numberToText(qint64 value) {
    return QString::number(value);
}

double roundTo(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, -400, 400);
    return toDouble(roundDecimal(decimalValue(value), decimals));
}

double roundTo(float value, int decimals) {
    if (!std::isfinite(value))
        return double(value);
    decimals = std::clamp(decimals, -400, 400);
    return toDouble(roundDecimal(decimalValue(value), decimals));
}

double round2(double value) {
    return roundTo(value, 2);
}

double round2(float value) {
    return roundTo(value, 2);
}

double integerPart(double value) {
    return std::trunc(value);
}

} // namespace vt
