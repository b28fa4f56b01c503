// The spreadsheet exports of the table browser ("&W.转电子表格") on the list of every field of
// every customer (allFieldsList) of generated ledgers of 10,000 and 100,000 customers: the HTML
// ".xls" and the ".xlsx" workbook, each from the list table opened (as the browser holds it)
// to the file written, synced and renamed into place.

#include "bench_ledgers.h"
#include "bench_report.h"
#include "platform/files.h"
#include "reports/list_table_source.h"
#include "reports/spreadsheet_export.h"
#include "reports/workbook_export.h"
#include "store/record_table.h"

#include <benchmark/benchmark.h>
#include <string>

namespace vt::bench {

namespace {

constexpr int kSizes[] = {10000, 100000};
constexpr int kColumnWidth = 320; // the browser's width of every column

enum class Format { Xls, Xlsx, ReadOnly };

void exportList(benchmark::State& state, Format format, int customers) {
    const QString list = allFieldsList(customers);
    const QString target = benchLedger(customers).file(
        format == Format::Xls ? QStringLiteral("电子表格1.xls") : QStringLiteral("电子表格1.xlsx"));
    TableEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        auto source = ListTableSource::open(engine, list, QStringLiteral("qd"));
        if (!source) {
            state.SkipWithError("the list cannot be opened");
            return;
        }
        const QList<CellKind> kinds = columnKinds(source->fields());
        const QList<int> widths(source->columns(), kColumnWidth);
        state.ResumeTiming();
        if (format == Format::ReadOnly) {
            qsizetype characters = 0;
            const bool read = source->readRows(1, source->rows(),
                                               [&](int, const QList<QString>& texts) {
                                                   for (const QString& text : texts)
                                                       characters += text.size();
                                                   return true;
                                               });
            benchmark::DoNotOptimize(characters);
            state.PauseTiming();
            if (!read)
                state.SkipWithError("the list cannot be read");
            state.ResumeTiming();
            continue;
        }
        const ExportResult result = format == Format::Xls
                                        ? writeSpreadsheet(target, *source, kinds)
                                        : writeWorkbook(target, *source, kinds, widths);
        state.PauseTiming();
        if (result != ExportResult::Written) {
            state.SkipWithError("the export failed");
            return;
        }
        state.counters["file_MB"] = double(fileSize(target)) / (1024 * 1024);
        source.reset();
        removeFile(target);
        state.ResumeTiming();
    }
}

void exportXls(benchmark::State& state, int customers) {
    exportList(state, Format::Xls, customers);
}

void exportXlsx(benchmark::State& state, int customers) {
    exportList(state, Format::Xlsx, customers);
}

// What both exports begin with: every row of the list read as texts, nothing written.
void readForExport(benchmark::State& state, int customers) {
    exportList(state, Format::ReadOnly, customers);
}

bool registerExportBenchmarks() {
    setTimeLimit("BM_ExportXls", 5.0);
    setTimeLimit("BM_ExportXlsx", 5.0);
    for (const int n : kSizes) {
        using Function = void (*)(benchmark::State&, int);
        const std::pair<const char*, Function> exports[] = {{"BM_ExportXls", exportXls},
                                                            {"BM_ExportXlsx", exportXlsx},
                                                            {"BM_ExportRead", readForExport}};
        for (const auto& [operation, function] : exports) {
            const std::string name = std::string(operation) + "/engine/" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), function, n)
                ->UseRealTime()
                ->MeasureProcessCPUTime() // the exports read and write on threads of their own
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    return true;
}

const bool registered = registerExportBenchmarks();

} // namespace

} // namespace vt::bench
