/*
 * Answers now() with the system's current local date and time.
 */
#include "platform/clock.h"

namespace vt {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

} // namespace vt
