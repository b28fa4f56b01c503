#include "platform/clock.h"

namespace vt {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

FixedClock::FixedClock() : now_(QDate(2008, 9, 8), QTime(14, 5, 9)) {}

} // namespace vt
