#pragma once

#include <string>

namespace vt::bench {

// Benchmarks are named OPERATION/IMPLEMENTATION/N, for example "BM_Scan5/engine/100000" beside
// "BM_Scan5/bare/100000". At the end of a run the summary gives, per operation and N, the real
// time per iteration of the engine and of the bare baseline and their ratio, checked against the
// target set here; operations measured for the engine alone are listed with their growth over N.
void setRatioTarget(const std::string& operation, double maxRatio);

// An operation with an absolute target: every implementation (variant) of it is listed in the
// summary with its real time per iteration against `maxSeconds`, and not in the growth list.
void setTimeLimit(const std::string& operation, double maxSeconds);

// An operation that reports a figure as the user counter `counter` (for example resident memory
// in MB): the summary lists the counter against `maxValue` in `unit`, and the counters named in
// `alongside` after it, without a target.
void setCounterLimit(const std::string& operation, const std::string& counter, double maxValue,
                     const std::string& unit, const std::string& alongside = {});

} // namespace vt::bench
