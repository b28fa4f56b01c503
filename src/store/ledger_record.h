#pragma once

#include <QtGlobal>

namespace vt {

class TableEngine;

// The ledger record an operation works on: its record number in stored order and its identity
// (TableEngine::identity; 0 when the record has none). The caller takes it from where its cursor
// stands and hands it to the operation, which positions the ledger itself (standOn); nothing is
// left to whatever table or record happens to be current.
struct LedgerRecord {
    int number = 0;
    qint64 identity = 0;
};

// The handle of record `number` of the ledger, with the identity of the record there; 0 when it
// has none, when `number` is no record of the ledger (1 .. recordCount()) or when the ledger is
// not open. Changes nothing: the current table and the ledger's record stay as they were.
LedgerRecord ledgerRecordAt(TableEngine& engine, int number);

// Makes the ledger current and goes to `record.number`. True when it stands on a record
// (1 .. recordCount()) whose identity is the handle's, unless the handle has none: a handle that
// has gone stale (another record at its number after a delete, an insert or a reorder) never
// stands for another customer. When false the ledger, if open, is current at `record.number`
// (before the first or past the last record when the number lies outside them).
[[nodiscard]] bool standOn(TableEngine& engine, const LedgerRecord& record);

} // namespace vt
