#pragma once

#include "store/record_table.h"

#include <QString>

struct sqlite3;

namespace vt::bench {

// The bare baseline the engine is measured against: a plain SQLite database with one table
// `ledger` whose columns are the ledger's fields as plain columns (text and memo as UTF-8 text,
// numbers as INTEGER/REAL, date-times as milliseconds since the epoch, bytes as BLOB) and whose
// rowid is the record number.

// The column list "(\"用户名称\" TEXT, …)" of a table with these fields.
QString bareColumnsSql(const FieldList& fields);

// Copies every record of the table `kvrPath` into a new bare database `dbPath` (replacing any).
bool buildBareLedger(const QString& kvrPath, const QString& dbPath);

// Opens a bare database with the same durability as the engine: rollback journal (DELETE),
// synchronous=FULL. Null on failure.
sqlite3* openBare(const QString& dbPath);

// Runs SQL without values (fixed statements only). True on success.
bool execBare(sqlite3* db, const char* sql);

} // namespace vt::bench
