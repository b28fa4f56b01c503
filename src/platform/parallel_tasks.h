#pragma once

#include <atomic>
#include <functional>

namespace vt {

// Runs task(0) … task(count − 1) on up to `maxThreads` threads (never more than the machine has
// cores), each task taken once, in that order. While they run, the calling thread calls `poll`
// about every 50 ms (when given), until `stop` is set. A task answering false, or `poll` answering
// false, sets `stop`; tasks not yet begun are then skipped, and running ones should look at
// `stop` and end soon.
// True when every task ran and answered true.
bool runParallel(int count, const std::function<bool(int task)>& task,
                 const std::function<bool()>& poll, std::atomic<bool>& stop, int maxThreads = 4);

} // namespace vt
