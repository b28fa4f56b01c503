#pragma once

#include "store/record_table.h"

namespace vt {

// Passes an operation's progress on to `progress` and remembers whether the answer was ever
// false, so that the caller can tell a stop asked for by the clerk from a failure.
class ProgressStop {
public:
    explicit ProgressStop(const ProgressCallback& progress) : progress_(progress) {}

    // Empty when `progress` is empty; valid while this object lives.
    ProgressCallback callback();
    bool stopped() const { return stopped_; }

private:
    const ProgressCallback& progress_;
    bool stopped_ = false;
};

} // namespace vt
