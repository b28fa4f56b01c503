#pragma once

#include "store/record_table.h"

#include <QString>

struct sqlite3;

namespace vt::bench {

// The bare baselines the engine is measured against, plain SQLite databases with the same
// durability as the engine. Text and memo fields are UTF-8 text, numbers INTEGER/REAL, bytes
// BLOB, date-times wall-clock milliseconds from the start of the Julian day count as the engine
// keeps them; the rowid is the record number.
//
// - one table: table `ledger` holds every field, memos included, as a plain column;
// - split:     table `ledger` holds the fields other than the memos, and table
//              `memos(rid, position, body)` the memo texts, the way the engine keeps them apart.
// Both answer the same SQL for the non-memo columns of `ledger`.

// The column list "(\"用户名称\" TEXT, …)" of a table with these fields.
QString bareColumnsSql(const FieldList& fields);

// Copies every record of the table `kvrPath` into the new bare databases `oneTableDb` and
// `splitDb` (replacing any).
bool buildBareLedgers(const QString& kvrPath, const QString& oneTableDb, const QString& splitDb);

// Opens a bare database with the same durability as the engine: rollback journal (DELETE),
// synchronous=FULL. Null on failure.
sqlite3* openBare(const QString& dbPath);

// Runs SQL without values (fixed statements only). True on success.
bool execBare(sqlite3* db, const char* sql);

} // namespace vt::bench
