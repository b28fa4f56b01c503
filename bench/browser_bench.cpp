// The table browser's core on lists made from generated ledgers of 1,000 and 100,000
// customers: opening a list and reading one screen of it (what the window does before it
// shows), summing a column over the whole list (the totals row), and the spreadsheet export.

#include "bench_ledgers.h"
#include "reports/list_table_source.h"
#include "reports/spreadsheet_export.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"

#include <QHash>
#include <benchmark/benchmark.h>

namespace vt::bench {

namespace {

// The list "用户信息" would make: every field of every customer, in a file of the ledger's folder.
QString allFieldsList(int customers) {
    static QHash<int, QString> made;
    if (made.contains(customers))
        return made.value(customers);
    const BenchLedger& ledger = benchLedger(customers);
    const QString list = ledger.file(QStringLiteral("qd.kvr"));
    TableEngine engine;
    if (!engine.open(ledger.kvr, QStringLiteral("xdgj")) || !engine.copyMatching(list, {}))
        return {};
    engine.closeAll();
    made.insert(customers, list);
    return list;
}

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

void BM_ExportSpreadsheet(benchmark::State& state) {
    const int customers = int(state.range(0));
    const QString list = allFieldsList(customers);
    TableEngine engine;
    auto source = ListTableSource::open(engine, list, QStringLiteral("qd"));
    if (!source) {
        state.SkipWithError("the list cannot be opened");
        return;
    }
    QList<bool> numeric;
    for (const FieldDef& f : source->fields())
        numeric << (f.type != FieldType::Text && f.type != FieldType::DateTime &&
                    f.type != FieldType::Memo && f.type != FieldType::Bytes);
    const QString target = benchLedger(customers).file(QStringLiteral("电子表格1.xls"));
    for (auto _ : state)
        writeSpreadsheet(target, *source, numeric);
}

} // namespace

BENCHMARK(BM_OpenListAndReadOneScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumColumnOverTheList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSpreadsheet)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace vt::bench
