// Number texts: any text reads as a finite number whose text reads back to the same text, and
// rounding it to any number of places stays finite and moves it by less than one unit of the
// last place kept (give or take the 15th digit).
#include "fuzz_support.h"
#include "platform/numbers.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const double value = textToNumber(text);
    fuzz::check(std::isfinite(value));
    const QString shown = numberToText(value);
    fuzz::check(numberToText(textToNumber(shown)) == shown);
    const QString shownFloat = numberToText(float(std::fmax(-3e38, std::fmin(3e38, value))));
    fuzz::check(!shownFloat.isEmpty());
    // Places from -384 to 381, beyond both ends of what a double holds, from the last byte (which
    // the number ends before, or which is its last digit).
    const int decimals = size > 0 ? int(int8_t(data[size - 1])) * 3 : 2;
    const double rounded = roundTo(value, decimals);
    fuzz::check(std::isfinite(rounded));
    // Rounding works on the 15-digit decimal value, which may lie that far from the binary one.
    fuzz::check(std::fabs(rounded - value) <= std::pow(10.0, -decimals) + std::fabs(value) * 1e-14);
    fuzz::check(std::isfinite(round2(value)));
    integerPart(value);
    return 0;
}
