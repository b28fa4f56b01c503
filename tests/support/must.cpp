/*
 * Ends the test program when a set-up step has failed.
 */
#include "support/must.h"

#include <QtGlobal>

namespace vt::test {

void mustHold(bool done, const char* file, int line) {
    if (!done)
        qFatal("%s:%d: a set-up step of the test failed", file, line);
}

} // namespace vt::test
