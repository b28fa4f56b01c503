/*
 * Starts the default test clock at one fixed local time.
 */
#include "support/fixed_clock.h"

namespace vt {

FixedClock::FixedClock() : now_(QDate(2008, 9, 8), QTime(14, 5, 9)) {}

} // namespace vt
