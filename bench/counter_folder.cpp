/*
 * Prepares, once per ledger size, a temporary program folder with copies of the generated ledger
 * and the bare databases, so that benchmarks can write without touching the originals.
 * counterFolder fills in the paths, makeFolder creates the files, and the finished entry stays in
 * a static map for the rest of the process. Later calls for that size get the same folder with all
 * changes made so far.
 */
#include "counter_folder.h"

#include "bare_counter.h"
#include "bench_ledgers.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/receipt_number.h"
#include "store/record_table.h"
#include "synthetic_ledger.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace vt::bench {

namespace {

// Owns the directory that the folder's paths point into; it is deleted with the entry. The pointer
// lets the entry move into the map while the directory stays the same object.
struct Entry {
    std::unique_ptr<QTemporaryDir> dir;
    CounterFolder folder;
};

// "pz.ini" written whole at once: one section per group with the key "yy" (an iniWrite per group
// would rewrite the file hundreds of times).
bool writeVillageGroups(const QString& iniPath, const QStringList& groups) {
    QString text;
    for (const QString& group : groups)
        text +=
            QLatin1Char('[') + group + QStringLiteral("]\r\nyy=") + group + QStringLiteral("\r\n");
    return writeFileAtomic(iniPath, toGbk(text));
}

// The paths in `folder` must be set already. The chain stops at the first step that fails, and the
// ledger is copied together with its companion file, as the two belong together.
bool makeFolder(const BenchLedger& ledger, CounterFolder& folder) {
    const QString kvr = folder.file(kLedgerFile);
    return copyFile(ledger.kvr, kvr) &&
           copyFile(TableEngine::companionPath(ledger.kvr), TableEngine::companionPath(kvr)) &&
           copyFile(ledger.bareSplitDb, folder.bareSplitDb) &&
           splitBarePair(ledger.bareSplitDb, folder.barePairDb, folder.barePairMemoDb) &&
           writeVillageGroups(folder.file(QStringLiteral("pz.ini")), folder.villages) &&
           writeReceiptNumber(folder.path, 1);
}

} // namespace

const CounterFolder& counterFolder(int customers) {
    static std::map<int, Entry> cache;
    auto found = cache.find(customers);
    if (found != cache.end())
        return found->second.folder;

    const BenchLedger& ledger = benchLedger(customers);
    Entry entry;
    entry.dir = std::make_unique<QTemporaryDir>();
    CounterFolder& folder = entry.folder;
    folder.customers = customers;
    // Set before the lines below, which derive their paths from it.
    folder.path = entry.dir->path();
    folder.bareSplitDb = folder.file(QStringLiteral("bare-split.db"));
    folder.barePairDb = folder.file(QStringLiteral("bare-pair.db"));
    folder.barePairMemoDb = folder.file(QStringLiteral("bare-pair-memo.db"));
    // The same groups as the generator gave the ledger (one per 200 customers).
    folder.villages = villageGroupNames(std::max(1, customers / 200));

    std::fprintf(stderr, "copying the ledger of %d customers into the program folder %s ...",
                 customers, qPrintable(folder.path));
    std::fflush(stderr);
    QElapsedTimer timer;
    timer.start();
    // Nothing is copied unless the temporary directory could be created.
    const bool ok = entry.dir->isValid() && makeFolder(ledger, folder);
    std::fprintf(stderr, " %s: %.1f s\n", ok ? "done" : "FAILED", timer.elapsed() / 1000.0);
    // No benchmark of this size could give a meaningful result without its folder, so the whole
    // program stops.
    if (!ok)
        std::abort();
    // Returns the folder inside the map, not the local one, which has been moved from. Map entries
    // keep their address when others are added, so callers may hold on to the reference.
    return cache.emplace(customers, std::move(entry)).first->second.folder;
}

} // namespace vt::bench
