/*
 * Workers draw task numbers from one shared atomic counter, while the calling thread sleeps on a
 * condition variable, polling between waits, until the count of running workers is zero.
 */
#include "platform/parallel_tasks.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {

bool runParallel(int count, const std::function<bool(int task)>& task,
                 const std::function<bool()>& poll, std::atomic<bool>& stop, int maxThreads) {
    // Also keeps the clamp below valid: its upper bound must not be under 1.
    if (count <= 0)
        return !stop;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    // 8 cores, maxThreads 4 and 3 tasks give 3; maxThreads 0 still gives one worker.
    const int threads = std::clamp(std::min(QThread::idealThreadCount(), maxThreads), 1, count);
    int running = threads;
    const auto work = [&] {
        for (int k = next++; k < count && !stop; k = next++) {
            bool ok = false;
            try {
                ok = task(k);
            } catch (...) { // out of memory
                // An exception leaving a thread's function would terminate the process.
                ok = false;
            }
            if (!ok)
                stop = true;
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            // Once stopped, the caller has had its answer: it is not asked again.
            if (poll && running > 0 && !stop) {
                // Workers need the mutex to sign off, so a slow poll must not hold it.
                lock.unlock();
                if (!poll())
                    stop = true;
                lock.lock();
            }
        }
    }
    // Destroying a joinable std::thread terminates the process, even when its work is done.
    for (std::thread& thread : pool)
        thread.join();
    return !stop;
}

} // namespace vt
