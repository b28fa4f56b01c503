/*
 * Checks how runParallel ends early: a poll that returns false or a task that fails makes it
 * return false, and otherwise every task runs exactly once.
 */
#include "platform/parallel_tasks.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vt {
namespace {

// A task that runs on for a while without looking at `stop`, as inflating one large member does.
bool slowTask(int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return true;
}

TEST(ParallelTasks, APollThatStopsIsNotAskedAgain) {
    std::atomic<bool> stop{false};
    int polls = 0;
    EXPECT_FALSE(runParallel(
        1, slowTask,
        [&] {
            ++polls;
            return false;
        },
        stop));
    EXPECT_TRUE(stop);
    // The task sleeps for 400 ms and ignores the stop flag, which leaves time for more polls, yet
    // one refusal is final.
    EXPECT_EQ(polls, 1);
}

TEST(ParallelTasks, EveryTaskRunsOnceAndAFailingTaskStopsTheRest) {
    // -1 matches no task, so all eight run; with 5, tasks 0 to 5 run and 6 and 7 never start.
    for (const int failing : {-1, 0, 5}) {
        SCOPED_TRACE(failing);
        std::atomic<bool> stop{false};
        std::atomic<int> ran[8] = {};
        const bool ok = runParallel(
            8,
            [&](int task) {
                ++ran[task];
                return task != failing;
            },
            {}, stop, 1);
        EXPECT_EQ(ok, failing < 0);
        for (int task = 0; task < 8; ++task)
            EXPECT_EQ(ran[task].load(), failing < 0 || task <= failing ? 1 : 0) << task;
    }
}

} // namespace
} // namespace vt
