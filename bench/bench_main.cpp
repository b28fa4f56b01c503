// The benchmark program: Google Benchmark's console output, followed by a summary of the
// engine/bare ratios, the absolute targets and the counters with a limit (see bench_report.h).

#include "bench_report.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

namespace {

// Gathers the targets that benchmark files register and, after the usual console output, prints
// the measured times and counters against them. The setters fill three maps; RatioReporter
// collects results run by run in ReportRuns and looks at the maps only in Finalize, when all runs
// are known. Each map is a static inside a function, built at its first use, because setters may
// be called while the globals of other files are being initialised, before main. The operation
// name is the key that joins a target to its runs, so both must spell it alike.
std::map<std::string, double>& targets() {
    static std::map<std::string, double> map;
    return map;
}

std::map<std::string, double>& timeLimits() {
    static std::map<std::string, double> map;
    return map;
}

// The fields stand in the order in which setCounterLimit lists their values; a change of order
// here needs the same change there.
struct CounterLimit {
    std::string counter;
    double maxValue = 0;
    std::string unit;
    std::string alongside;
};

std::map<std::string, CounterLimit>& counterLimits() {
    static std::map<std::string, CounterLimit> map;
    return map;
}

// Such operations have a table of their own, so printGrowth leaves them out.
bool hasLimit(const std::string& operation) {
    return timeLimits().count(operation) > 0 || counterLimits().count(operation) > 0;
}

// Sorts by operation and then by N as a number, so 10000 comes before 100000 and the rows of one
// operation stay together. printGrowth relies on this order.
struct Key {
    std::string operation;
    long n = 0;
    bool operator<(const Key& other) const {
        return operation != other.operation ? operation < other.operation : n < other.n;
    }
};

// Picks the unit by size, a value on a bound taking the larger unit: 0.00025 gives "250.00 us" and
// 0.001 gives "1.00 ms".
std::string formatTime(double seconds) {
    char text[32];
    if (seconds < 1e-6)
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    else if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else if (seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run has no usable time, and aggregates such as a mean would count as
            // further runs. The test for zero iterations also protects the division below.
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            record(run.benchmark_name(), run.real_accumulated_time / double(run.iterations),
                   run.counters);
        }
        // The console still gets every run, including those the summary leaves out.
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios();
        printGrowth();
        printTimeLimits();
        printCounterLimits();
    }

private:
    // Keeps the fastest of repeated runs, and the largest value of each counter.
    void record(const std::string& name, double seconds, const benchmark::UserCounters& counters) {
        // Splits the name at its slashes: "BM_Scan5/engine/100000" gives the operation, the
        // implementation and N. Parts after the third, such as the "real_time" the library
        // appends, are ignored, and a name with fewer than three parts stays out of the summary.
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1)
            parts.push_back(name.substr(start, slash - start));
        parts.push_back(name.substr(start));
        if (parts.size() < 3)
            return;
        const Key key{parts[0], std::strtol(parts[2].c_str(), nullptr, 10)};
        // A new slot holds 0, which here means "no time yet"; without that test no run could be
        // faster than the initial 0.
        auto& slot = times_[key][parts[1]];
        if (slot == 0 || seconds < slot)
            slot = seconds;
        for (const auto& [counter, value] : counters) {
            auto& kept = counters_[key][parts[1]][counter];
            kept = std::max(kept, double(value));
        }
    }

    void printRatios() const {
        std::printf("\nEngine against bare SQLite (real time per operation)\n");
        std::printf("%-18s %7s %-11s %11s %11s %8s  %s\n", "operation", "N", "baseline", "engine",
                    "baseline", "ratio", "target");
        // Only operations measured for the engine and at least one other implementation give rows
        // here.
        for (const auto& [key, byImpl] : times_) {
            const auto engine = byImpl.find("engine");
            if (engine == byImpl.end())
                continue;
            for (const auto& [baseline, seconds] : byImpl) {
                if (baseline == "engine")
                    continue;
                // Above 1 the engine is the slower one: 3 ms against 2 ms gives 1.50x, which meets
                // a target of 2.0.
                const double ratio = engine->second / seconds;
                // The pair layout is a reference only: the targets hold against the other baselines.
                const std::string judged = baseline == "bare-pair"
                                               ? std::string("(same two-file layout)")
                                               : verdict(key.operation, ratio);
                std::printf("%-18s %7ld %-11s %11s %11s %7.2fx  %s\n", key.operation.c_str(), key.n,
                            baseline.c_str(), formatTime(engine->second).c_str(),
                            formatTime(seconds).c_str(), ratio, judged.c_str());
            }
        }
    }

    // Judges the unrounded ratio, so 2.004 is printed as 2.00x and still misses a target of 2.0.
    // An operation without a target gets an empty text, which leaves the column blank.
    static std::string verdict(const std::string& operation, double ratio) {
        const auto target = targets().find(operation);
        if (target == targets().end())
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "<= %.1fx %s", target->second,
                      ratio <= target->second ? "met" : "MISSED");
        return text;
    }

    void printGrowth() const {
        // The points of an operation arrive with rising N because times_ is sorted by Key, so
        // front and back are the smallest and largest N. With 2 ms at 10000 and 30 ms at 100000
        // the growth is 15.00x; a single N gives 1.00x.
        std::map<std::string, std::vector<std::pair<long, double>>> alone;
        for (const auto& [key, byImpl] : times_)
            if (byImpl.size() == 1 && byImpl.count("engine") && !hasLimit(key.operation))
                alone[key.operation].emplace_back(key.n, byImpl.at("engine"));
        if (alone.empty())
            return;
        std::printf("\nEngine alone: time per operation by N (growth = largest N / smallest N)\n");
        for (const auto& [operation, points] : alone) {
            std::printf("%-22s", operation.c_str());
            for (const auto& [n, seconds] : points)
                std::printf("  %ld: %s", n, formatTime(seconds).c_str());
            std::printf("  growth %.2fx\n", points.back().second / points.front().second);
        }
    }

    void printTimeLimits() const {
        // The heading waits for the first operation with a limit, so a run filtered down to other
        // benchmarks prints no empty table.
        bool header = false;
        for (const auto& [key, byImpl] : times_) {
            const auto limit = timeLimits().find(key.operation);
            if (limit == timeLimits().end())
                continue;
            if (!header) {
                std::printf("\nAbsolute targets (real time per operation)\n");
                std::printf("%-18s %7s %-20s %11s  %s\n", "operation", "N", "variant", "time",
                            "target");
                header = true;
            }
            for (const auto& [variant, seconds] : byImpl)
                std::printf("%-18s %7ld %-20s %11s  <= %s %s\n", key.operation.c_str(), key.n,
                            variant.c_str(), formatTime(seconds).c_str(),
                            formatTime(limit->second).c_str(),
                            seconds <= limit->second ? "met" : "MISSED");
        }
    }

    void printCounterLimits() const {
        bool header = false;
        for (const auto& [key, byImpl] : counters_) {
            const auto limit = counterLimits().find(key.operation);
            if (limit == counterLimits().end())
                continue;
            const CounterLimit& rule = limit->second;
            if (!header) {
                std::printf("\nCounters against their limits\n");
                header = true;
            }
            for (const auto& [variant, values] : byImpl) {
                // A variant that did not report the limited counter gets no row.
                const auto value = values.find(rule.counter);
                if (value == values.end())
                    continue;
                std::printf("%-18s %7ld %-10s %s %.1f %s  <= %.0f %s %s", key.operation.c_str(),
                            key.n, variant.c_str(), rule.counter.c_str(), value->second,
                            rule.unit.c_str(), rule.maxValue, rule.unit.c_str(),
                            value->second <= rule.maxValue ? "met" : "MISSED");
                // The second counter is optional and printed without a verdict, in the same unit
                // as the first.
                const auto other = values.find(rule.alongside);
                if (!rule.alongside.empty() && other != values.end())
                    std::printf("  (%s %.1f %s)", rule.alongside.c_str(), other->second,
                                rule.unit.c_str());
                std::printf("\n");
            }
        }
    }

    // Seconds per iteration by operation and N, then by implementation.
    std::map<Key, std::map<std::string, double>> times_;
    // The same two levels, then the counter's name; runs without counters leave no entry.
    std::map<Key, std::map<std::string, std::map<std::string, double>>> counters_;
};

} // namespace

// A later call for the same operation replaces the earlier target, as in the two setters below.
void setRatioTarget(const std::string& operation, double maxRatio) {
    targets()[operation] = maxRatio;
}

void setTimeLimit(const std::string& operation, double maxSeconds) {
    timeLimits()[operation] = maxSeconds;
}

void setCounterLimit(const std::string& operation, const std::string& counter, double maxValue,
                     const std::string& unit, const std::string& alongside) {
    counterLimits()[operation] = {counter, maxValue, unit, alongside};
}

} // namespace vt::bench

int main(int argc, char** argv) {
    // Initialize takes the options it knows out of argv, so whatever remains is unknown and ends
    // the program before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
