#pragma once

#include <QString>
#include <QStringList>

namespace vt::bench {

// The program folder the counter benchmarks work in: a copy of the generated ledger of
// `benchLedger(customers)` ("xdgj.kvr", "xdgj.edt"), so that the ledger shared with the engine
// benchmarks stays as generated, with "pz.ini" naming its village groups and "编号.txt"; beside
// it a copy of the bare-split baseline ("bare-split.db") for the bare counter baselines.
struct CounterFolder {
    int customers = 0;
    QString path;         // the program folder
    QString bareSplitDb;  // the bare baseline's own copy
    QString barePairDb;   // the same records, their memos in barePairMemoDb (bare_counter.h)
    QString barePairMemoDb;
    QStringList villages; // the village groups of "pz.ini", in file order
    QString file(const QString& name) const { return path + QLatin1Char('/') + name; }
};

// Made on first use and reused by every later counter benchmark of the run; removed when the
// program ends. Announced on stderr, never part of a timing. Aborts when it cannot be made.
const CounterFolder& counterFolder(int customers);

} // namespace vt::bench
