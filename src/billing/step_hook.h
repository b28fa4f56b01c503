#pragma once

#include <functional>

namespace vt {

// For crash tests: called between the steps of a meter reading and of a payment, so that a test
// can end the process at any of them. An empty hook removes it.
//   reading: 1 undo copy made, 2 ledger changed (step not yet committed), 3 committed,
//            4 log line written
//   payment: 1 undo copy made, 2 ledger changed (step not yet committed), 3 receipt number
//            written, 4 committed, 5 log line written
//   whole-ledger batch: 1 safety archive written, 2 ledger changed (step not yet committed),
//            3 committed
//   replaceMeter: 1 before the step, 2 record changed (step not yet committed), 3 committed
//   cancelReading, cancelPayment: the same, then 4 log line written
//   batch settlement: 1 safety archive written; then for each settled customer 2 its record
//            changed (step not yet committed), 4 committed
void setBillingStepHook(std::function<void(int step)> hook);

// Runs the hook, if any, with `step`.
void billingStep(int step);

} // namespace vt
