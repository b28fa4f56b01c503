#pragma once

#include <functional>

namespace vt {

// Told now and then during a walk over the ledger: records done so far of `total`. The windows
// show a progress dialog from it and keep answering; it may be empty.
using WalkProgress = std::function<void(int done, int total)>;

// Calls `progress` every 1,024 records and at the end of a walk.
inline void reportWalk(const WalkProgress& progress, int done, int total) {
    if (progress && (done % 1024 == 0 || done == total))
        progress(done, total);
}

} // namespace vt
