/*
 * Generates test ledgers on demand and keeps them for the rest of the run, keyed by customer
 * count. benchLedger makes a temporary folder, fills it with the engine's table and then derives
 * the bare copies from that table; allFieldsList builds on the same ledger and caches only the
 * path of its list.
 */
#include "bench_ledgers.h"

#include "bare_ledger.h"
#include "store/record_table.h"
#include "synthetic_ledger.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace vt::bench {

namespace {

// `ledger` holds paths inside the folder that `dir` owns, so the two must live and die together.
struct Entry {
    std::unique_ptr<QTemporaryDir> dir;
    BenchLedger ledger;
};

} // namespace

const BenchLedger& benchLedger(int customers) {
    // A std::map keeps its elements in place when others are added, so references returned earlier
    // stay valid.
    static std::map<int, Entry> cache;
    auto found = cache.find(customers);
    if (found != cache.end())
        return found->second.ledger;

    Entry entry;
    entry.dir = std::make_unique<QTemporaryDir>();
    BenchLedger& ledger = entry.ledger;
    ledger.customers = customers;
    ledger.folder = entry.dir->path();
    ledger.kvr = ledger.file(QStringLiteral("xdgj.kvr"));
    ledger.bareDb = ledger.file(QStringLiteral("bare.db"));
    ledger.bareSplitDb = ledger.file(QStringLiteral("bare-split.db"));

    std::fprintf(stderr, "generating a ledger of %d customers in %s ...", customers,
                 qPrintable(ledger.folder));
    std::fflush(stderr);
    QElapsedTimer timer;
    timer.start();
    // 10000 customers give 50 groups; below 200 the division gives 0 and is raised to 1.
    bool ok =
        entry.dir->isValid() && generateLedger(ledger.kvr, customers, std::max(1, customers / 200));
    // restart() returns the elapsed milliseconds and begins again at zero, so the bare copies are
    // timed separately.
    const double generated = timer.restart() / 1000.0;
    ok = ok && buildBareLedgers(ledger.kvr, ledger.bareDb, ledger.bareSplitDb);
    std::fprintf(stderr, " %s: engine %.1f s, bare copies %.1f s\n", ok ? "done" : "FAILED",
                 generated, timer.elapsed() / 1000.0);
    if (!ok)
        std::abort();
    // Moving the entry hands over the folder's owner without touching the folder, so the stored
    // paths still hold.
    return cache.emplace(customers, std::move(entry)).first->second.ledger;
}

QString allFieldsList(int customers) {
    static QHash<int, QString> made;
    if (made.contains(customers))
        return made.value(customers);
    const BenchLedger& ledger = benchLedger(customers);
    const QString list = ledger.file(QStringLiteral("qd.kvr"));
    TableEngine engine;
    // A failure is not remembered, so a later call tries again.
    if (!engine.open(ledger.kvr, QStringLiteral("xdgj")) || !engine.copyMatching(list, {}))
        return {};
    engine.closeAll();
    made.insert(customers, list);
    return list;
}

} // namespace vt::bench
