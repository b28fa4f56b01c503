/*
 * Wraps a progress callback so that its first false answer sticks and is never asked again.
 */
#include "backup/progress_stop.h"

namespace vt {

ProgressCallback ProgressStop::callback() {
    if (!progress_)
        return {};
    return [this](int done, int total) {
        if (!stopped_ && !progress_(done, total))
            stopped_ = true;
        return !stopped_;
    };
}

} // namespace vt
