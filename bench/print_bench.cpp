// The print table on the list "全部清单" makes (eight fields of every customer, and the totals row
// the table browser appends) from generated ledgers of 10,000 and 100,000 customers: laying the
// print table out (one pass over the list for the column widths, pages counted, not built), and
// the print preview showing its first page (the layout, the window, the first page drawn).

#include "bench_ledgers.h"
#include "bench_report.h"
#include "reports/list_table_source.h"
#include "reports/print_table.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"
#include "ui/print_page_view.h"
#include "ui/print_preview_window.h"

#include <QApplication>
#include <QHash>
#include <benchmark/benchmark.h>

namespace vt::bench {

namespace {

const QString kAlias = QStringLiteral("qd");
const QString kDate = QStringLiteral("2008年10月25日");

// The list "全部清单" writes, with the browser's totals row, in a file of the ledger's folder.
QString allCustomersList(int customers) {
    static QHash<int, QString> made;
    if (made.contains(customers))
        return made.value(customers);
    const BenchLedger& ledger = benchLedger(customers);
    const QString list = ledger.file(QStringLiteral("qd-print.kvr"));
    TableEngine engine;
    const QStringList fields = {QStringLiteral("用户编号"),   QStringLiteral("用户名称"),
                                QStringLiteral("用户欠费"),   QStringLiteral("本年已交"),
                                QStringLiteral("上次交费日"), QStringLiteral("上次数"),
                                QStringLiteral("本次表数"),   QStringLiteral("管户员")};
    if (!engine.open(ledger.kvr, QStringLiteral("xdgj")) || !engine.copyMatching(list, {}, fields))
        return {};
    engine.closeAll();
    auto source = ListTableSource::open(engine, list, kAlias);
    if (!source || !source->appendTotalsRow())
        return {};
    source.reset();
    made.insert(customers, list);
    return list;
}

// Windows need an application; the benchmarks draw offscreen.
void ensureApplication() {
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "veltrane_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroyed among the other statics it would outlive the
    // platform it was made on.
    new QApplication(argc, argv);
}

// The list as the browser holds it: open, nothing read yet (opened untimed).
std::shared_ptr<ListTableSource> freshList(TableEngine& engine, const QString& list) {
    return std::shared_ptr<ListTableSource>(ListTableSource::open(engine, list, kAlias));
}

void buildPrintTable(benchmark::State& state, int customers) {
    const QString list = allCustomersList(customers);
    TableEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        auto source = freshList(engine, list);
        if (!source) {
            state.SkipWithError("the list cannot be opened");
            return;
        }
        state.ResumeTiming();
        PrintSettings setup;
        const PrintTable table(source, kDate, setup);
        benchmark::DoNotOptimize(table.pageCount());
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}

void previewFirstPage(benchmark::State& state, int customers) {
    ensureApplication();
    const QString list = allCustomersList(customers);
    Session session;
    for (auto _ : state) {
        state.PauseTiming();
        auto source = freshList(session.engine, list);
        if (!source) {
            state.SkipWithError("the list cannot be opened");
            return;
        }
        state.ResumeTiming();
        {
            PrintPreviewWindow window(session);
            window.setTable(std::make_unique<PrintTable>(source, kDate, session.printTableSetup));
            window.show();
            QApplication::processEvents();
            window.pageView()->viewport()->repaint();
            if (window.pageView()->firstPainted() != 0)
                state.SkipWithError("the first page was not drawn");
            state.counters["pages"] = window.table()->pageCount();
            state.PauseTiming();
        }
        source.reset();
        state.ResumeTiming();
    }
}

using BenchFunction = void (*)(benchmark::State&, int);

void add(const char* operation, BenchFunction function, int n) {
    const std::string name = std::string(operation) + "/engine/" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), function, n)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

bool registerPrintBenchmarks() {
    setTimeLimit("BM_BuildPrintTable", 1.0);
    setTimeLimit("BM_PrintPreviewFirstPage", 1.0);
    for (const int n : {10000, 100000}) {
        add("BM_BuildPrintTable", buildPrintTable, n);
        add("BM_PrintPreviewFirstPage", previewFirstPage, n);
    }
    return true;
}

const bool registered = registerPrintBenchmarks();

} // namespace

} // namespace vt::bench
