// The main window's village tree and search lists on the generated ledgers: built from the
// ledger (one pass reading two or three fields) and the lookup of a search.

#include "bench_ledgers.h"
#include "customers/village_tree.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/search_index.h"
#include "store/tree_cache.h"
#include "synthetic_ledger.h"

#include <benchmark/benchmark.h>

namespace vt::bench {

namespace {

// The bench ledger open in a session whose program folder has the matching "pz.ini".
class LedgerSession {
public:
    LedgerSession(benchmark::State& state, int customers) {
        const BenchLedger& ledger = benchLedger(customers);
        session_.programFolder = ledger.folder;
        const QString pz = ledger.file(kVillageGroupFile);
        if (!fileExists(pz)) {
            for (const QString& name : villageGroupNames(std::max(1, customers / 200)))
                iniWrite(pz, name, kVillageGroupKey, name);
        }
        if (!session_.engine.open(ledger.kvr, kLedgerAlias))
            state.SkipWithError("the engine cannot open the ledger");
    }
    ~LedgerSession() { session_.engine.closeAll(); }
    Session& session() { return session_; }

private:
    Session session_;
};

void BM_BuildVillageTree(benchmark::State& state) {
    LedgerSession ledger(state, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildVillageTree(ledger.session()));
    removeFile(ledger.session().file(kTreeCacheFile));
}

// Built from the ledger every time: the files are removed first (not timed).
void BM_FillSearchListsFromLedger(benchmark::State& state) {
    LedgerSession ledger(state, int(state.range(0)));
    Session& session = ledger.session();
    for (auto _ : state) {
        state.PauseTiming();
        removeFile(session.file(kNameIndexFile));
        removeFile(session.file(kNumberIndexFile));
        CustomerSearchLists lists;
        state.ResumeTiming();
        lists.fill(session);
        benchmark::DoNotOptimize(lists.isEmpty());
    }
}

void BM_FindName(benchmark::State& state) {
    LedgerSession ledger(state, int(state.range(0)));
    CustomerSearchLists lists;
    lists.fill(ledger.session());
    const QString last = [&] {
        TableEngine& engine = ledger.session().engine;
        engine.goTo(engine.recordCount());
        return engine.read(ledger::用户名称).toString();
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(lists.findName(last));
}

BENCHMARK(BM_BuildVillageTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FillSearchListsFromLedger)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FindName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vt::bench
