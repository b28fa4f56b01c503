// Date texts: any text is no date or a valid date whose long forms read back as the same date.
#include "fuzz_support.h"
#include "platform/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const auto date = textToDate(text);
    if (!date)
        return 0;
    fuzz::check(date->isValid());
    fuzz::check(textToDate(longDateTime(*date)) == date);
    const auto day = textToDate(longDate(date->date()));
    fuzz::check(day.has_value() && day->date() == date->date());
    daysBetween(dayZero(), *date);
    wholeDaysBetween(*date, dayZero());
    return 0;
}
