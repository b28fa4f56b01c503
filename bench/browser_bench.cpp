// The table browser's core on lists made from generated ledgers of 1,000 and 100,000
// customers: opening a list and reading one screen of it (what the window does before it
// shows) and summing a column over the whole list (the totals row). The exports are in
// export_bench.cpp.

#include "bench_ledgers.h"
#include "reports/list_table_source.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"

#include <benchmark/benchmark.h>

namespace vt::bench {

namespace {

void BM_OpenListAndReadOneScreen(benchmark::State& state) {
    const QString list = allFieldsList(int(state.range(0)));
    TableEngine engine;
    for (auto _ : state) {
        auto source = ListTableSource::open(engine, list, QStringLiteral("qd"));
        if (!source) {
            state.SkipWithError("the list cannot be opened");
            return;
        }
        for (int row = 1; row <= 40; ++row)
            for (int column = 1; column <= source->columns(); ++column)
                benchmark::DoNotOptimize(source->text(row, column));
    }
}

void BM_SumColumnOverTheList(benchmark::State& state) {
    const QString list = allFieldsList(int(state.range(0)));
    TableEngine engine;
    auto source = ListTableSource::open(engine, list, QStringLiteral("qd"));
    if (!source) {
        state.SkipWithError("the list cannot be opened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sumColumn(*source, ledger::用户欠费, 1, source->rows()));
}

} // namespace

BENCHMARK(BM_OpenListAndReadOneScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumColumnOverTheList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace vt::bench
