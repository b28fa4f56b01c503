/*
 * Holds one process-wide hook that billingStep calls with the step number; while it is empty,
 * nothing happens.
 */
#include "billing/step_hook.h"

#include <utility>

namespace vt {

namespace {

std::function<void(int)>& hookSlot() {
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

void setBillingStepHook(std::function<void(int step)> hook) {
    hookSlot() = std::move(hook);
}

void billingStep(int step) {
    if (const auto& hook = hookSlot())
        hook(step);
}

} // namespace vt
