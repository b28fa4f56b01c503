// The benchmark program: Google Benchmark's console output, followed by a summary of the
// engine/bare ratios (see bench_report.h).

#include "bench_report.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

namespace {

std::map<std::string, double>& targets() {
    static std::map<std::string, double> map;
    return map;
}

struct Key {
    std::string operation;
    long n = 0;
    bool operator<(const Key& other) const {
        return operation != other.operation ? operation < other.operation : n < other.n;
    }
};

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
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            record(run.benchmark_name(), run.real_accumulated_time / double(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios();
        printGrowth();
    }

private:
    // Keeps the fastest of repeated runs.
    void record(const std::string& name, double seconds) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1)
            parts.push_back(name.substr(start, slash - start));
        parts.push_back(name.substr(start));
        if (parts.size() < 3)
            return;
        const Key key{parts[0], std::strtol(parts[2].c_str(), nullptr, 10)};
        auto& slot = times_[key][parts[1]];
        if (slot == 0 || seconds < slot)
            slot = seconds;
    }

    void printRatios() const {
        std::printf("\nEngine against bare SQLite (real time per operation)\n");
        std::printf("%-18s %7s %-11s %11s %11s %8s  %s\n", "operation", "N", "baseline", "engine",
                    "baseline", "ratio", "target");
        for (const auto& [key, byImpl] : times_) {
            const auto engine = byImpl.find("engine");
            if (engine == byImpl.end())
                continue;
            for (const auto& [baseline, seconds] : byImpl) {
                if (baseline == "engine")
                    continue;
                const double ratio = engine->second / seconds;
                std::printf("%-18s %7ld %-11s %11s %11s %7.2fx  %s\n", key.operation.c_str(), key.n,
                            baseline.c_str(), formatTime(engine->second).c_str(),
                            formatTime(seconds).c_str(), ratio,
                            verdict(key.operation, ratio).c_str());
            }
        }
    }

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
        std::map<std::string, std::vector<std::pair<long, double>>> alone;
        for (const auto& [key, byImpl] : times_)
            if (byImpl.size() == 1 && byImpl.count("engine"))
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

    std::map<Key, std::map<std::string, double>> times_;
};

} // namespace

void setRatioTarget(const std::string& operation, double maxRatio) {
    targets()[operation] = maxRatio;
}

} // namespace vt::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
