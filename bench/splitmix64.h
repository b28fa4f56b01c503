#pragma once

#include <QtGlobal>

namespace vt::bench {

// A small deterministic generator (splitmix64): the same seed gives the same sequence on every
// machine and with every standard library, so generated ledgers and random positions never drift.
class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed) : state_(seed) {}

    quint64 next() {
        quint64 z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // An integer in [0, n); n > 0.
    int below(int n) { return int(next() % quint64(n)); }
    // An integer in [lo, hi].
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // A number in [lo, hi).
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * double(next() >> 11) * 0x1.0p-53;
    }
    // True with probability p.
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

private:
    quint64 state_;
};

} // namespace vt::bench
