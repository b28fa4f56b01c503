#pragma once

#include <QString>

namespace vt::bench {

// A generated ledger with its bare SQLite copies (bare_ledger.h), in a temporary folder of its
// own.
struct BenchLedger {
    int customers = 0;
    QString folder;
    QString kvr;         // the engine's table
    QString bareDb;      // the same records as one plain SQLite table
    QString bareSplitDb; // the same records, memos in a table of their own
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

// The ledger of `customers` records (one village group per 200 customers), generated on first
// use and reused by every later benchmark of the run; the folders go when the program ends.
// Generation is announced on stderr and is never part of a timing. Aborts when it fails.
const BenchLedger& benchLedger(int customers);

// The list "用户信息" would make of benchLedger(customers): every field of every customer, as the
// table pair "qd.kvr" in the ledger's folder; made on first use (untimed), reused afterwards.
// Empty when it cannot be made.
QString allFieldsList(int customers);

} // namespace vt::bench
