#pragma once

#include <string>

namespace vt::bench {

// Benchmarks are named OPERATION/IMPLEMENTATION/N, for example "BM_Scan5/engine/100000" beside
// "BM_Scan5/bare/100000". At the end of a run the summary gives, per operation and N, the real
// time per iteration of the engine and of the bare baseline and their ratio, checked against the
// target set here; operations measured for the engine alone are listed with their growth over N.
void setRatioTarget(const std::string& operation, double maxRatio);

} // namespace vt::bench
