#pragma once

#include "store/open_table.h"
#include "store/sqlite_handle.h"

#include <QList>

namespace vt::store {

// The stored order of a table's records.
//
// A table as created keeps its records in row-id order: an append gets a row id above every
// other, and a copy writes its records in order. Once a record has been inserted before another
// (TableEngine::insertBefore) the table carries an order key: the INTEGER column `ord` at the end
// of `records`, and format 2 in its meta, so that an earlier build refuses the table rather than
// read it in row-id order. Its stored order is ascending key, and a record whose `ord` is NULL has
// the key rid << 20.
//
// The column is added by the first insert before a record, in that insert's transaction, and
// filled for nothing: the records already there keep NULL and with it their row-id order. So a
// table written by an earlier build, or any table that never had such an insert, opens and reads
// exactly as before, and the upgrade of a large ledger costs no more than its schema change.
//
// New keys lie 2^20 apart (after the last record, before the first) or halfway between two
// neighbours, so some twenty inserts at one place find a free key; when none is left, the records
// of a window around the place get evenly spaced keys in the same transaction (planKey). The keys
// live in memory beside the row ids (OpenTable::keys); they are loaded at open and sorted there
// when they are not in row-id order.

constexpr qint64 kKeyStep = qint64(1) << 20;

// Loads the row ids, deletion marks and (for a table with an order key) the keys in stored order.
bool loadStoredOrder(OpenTable& table);

// What an insert at `index` (0-based) of the stored order writes besides the record.
struct KeyPlan {
    qint64 key = 0;         // the new record's key
    bool addColumn = false; // the table has no order key yet: add it first
    int firstMoved = 0;     // the records from this index of the stored order on get
    QList<qint64> moved;    // these new keys (none when a key was free)
};
KeyPlan planKey(const OpenTable& table, int index);
// Writes the plan's changes (column, renumbering) inside the caller's transaction.
bool writeKeyPlan(OpenTable& table, const KeyPlan& plan);
// Memory follows a plan whose record, row id `rid`, has been written at `index`.
void adoptKeyPlan(OpenTable& table, const KeyPlan& plan, int index, qint64 rid);

// The live records (not marked for deletion) of an open table in stored order, as rows of column
// 0 rid, 1 del, k+1 field k (or the chosen columns from 2 on). While stored order is row-id order
// this is one pass of SQLite over the table; otherwise the scan follows the row ids in memory,
// stepping on where the next record is the next row and seeking where it is not.
class OrderedScan {
public:
    explicit OrderedScan(OpenTable& table);
    // Selects `columns` (a list such as "c2, c5") after rid and del instead of every field.
    OrderedScan(OpenTable& table, const QByteArray& columns);
    bool isValid() const { return statement_.isValid(); }
    // SQLITE_ROW with the next record in row(), SQLITE_DONE past the last, else an error code.
    int step();
    sqlite3_stmt* row() const { return statement_.get(); }

private:
    int seek(qint64 rid);

    OpenTable& table_;
    bool follow_ = false; // stored order is not row-id order
    Statement statement_;
    int next_ = 0;          // index in the row ids of the next record (when following)
    bool stepping_ = false; // the statement stands on the record before next_
};

} // namespace vt::store
