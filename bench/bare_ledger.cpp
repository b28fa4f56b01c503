/*
 * Builds two plain SQLite copies of an engine table and supplies the helpers for opening and
 * running SQL on such databases. buildBareLedgers opens the source and both targets, begins a
 * transaction in each target, creates the tables and lets copyRecords walk the source once,
 * feeding three prepared inserts. Column order ties the parts together: the CREATE TABLE and
 * INSERT statements for the split ledger both rely on withoutMemos keeping the field order. The
 * inserts name no columns, so a change of order in one place must be made in the other.
 */
#include "bare_ledger.h"

#include <QFile>
#include <sqlite3.h>

namespace vt::bench {

namespace {

// The declared type has to agree with what bindValue binds for the same FieldType, otherwise
// SQLite's column affinity may convert the value on insert.
const char* columnType(FieldType type) {
    switch (type) {
    case FieldType::Int16:
    case FieldType::DateTime:
        return "INTEGER";
    case FieldType::Float:
    case FieldType::Double:
        return "REAL";
    case FieldType::Bytes:
        return "BLOB";
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return "TEXT";
}

// Wall-clock time as milliseconds from the start of the Julian day count, as the engine keeps it.
qint64 wallClockMsecs(const QDateTime& value) {
    // The day number is 64-bit, so the product is too. Midnight on 1 January 2000 is day 2451545,
    // giving 211813488000000; one second later adds 1000.
    return value.date().toJulianDay() * 86400000 + value.time().msecsSinceStartOfDay();
}

bool bindValue(sqlite3_stmt* statement, int index, FieldType type, const QVariant& value) {
    switch (type) {
    case FieldType::Int16:
        return sqlite3_bind_int(statement, index, value.toInt()) == SQLITE_OK;
    case FieldType::DateTime:
        return sqlite3_bind_int64(statement, index, wallClockMsecs(value.toDateTime())) ==
               SQLITE_OK;
    case FieldType::Float:
    case FieldType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case FieldType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `bytes` is gone before
        // the statement is stepped.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    const QByteArray text = value.toString().toUtf8();
    return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

FieldList withoutMemos(const FieldList& fields) {
    FieldList kept;
    for (const FieldDef& field : fields) {
        if (field.type != FieldType::Memo)
            kept << field;
    }
    return kept;
}

// Owns one statement. A null database or a failed prepare leaves it null, which callers detect
// through get(). It must be destroyed before its connection is closed, as an unfinalized statement
// makes sqlite3_close refuse.
class Prepared {
public:
    Prepared(sqlite3* db, const QString& sql) {
        if (db != nullptr)
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement_, nullptr);
    }
    ~Prepared() { sqlite3_finalize(statement_); }
    sqlite3_stmt* get() const { return statement_; }
    bool run() {
        const bool done = sqlite3_step(statement_) == SQLITE_DONE;
        // Without the reset the next row's binds would be rejected. Bindings survive it, so the
        // caller has to bind every parameter again for each row.
        sqlite3_reset(statement_);
        return done;
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// For 3 columns this gives "VALUES (?, ?, ?)". The first placeholder is fixed, so `columns` must
// be at least 1.
QString insertSql(int columns) {
    QString sql = QStringLiteral("INSERT INTO ledger VALUES (?");
    for (int i = 1; i < columns; ++i)
        sql += QStringLiteral(", ?");
    return sql + QStringLiteral(")");
}

// One pass over the engine's records feeds both baselines.
bool copyRecords(TableEngine& engine, const FieldList& fields, sqlite3* oneTable, sqlite3* split) {
    Prepared whole(oneTable, insertSql(int(fields.size())));
    Prepared plain(split, insertSql(int(withoutMemos(fields).size())));
    Prepared memo(split, QStringLiteral("INSERT INTO memos VALUES (?, ?, ?)"));
    if (!whole.get() || !plain.get() || !memo.get())
        return false;
    bool ok = true;
    for (engine.first(); ok && !engine.atEnd(); engine.skip()) {
        // Counts only non-memo fields. With fields Text, Memo, Double the whole row binds 1, 2, 3,
        // the split row binds 1 and 2, and the memo is stored with position 2.
        int plainIndex = 0;
        for (int i = 0; ok && i < fields.size(); ++i) {
            const FieldType type = fields[i].type;
            if (type == FieldType::Memo) {
                const QString text = engine.readMemo(i + 1);
                ok = bindValue(whole.get(), i + 1, type, text) &&
                     sqlite3_bind_int(memo.get(), 1, engine.recordNumber()) == SQLITE_OK &&
                     sqlite3_bind_int(memo.get(), 2, i + 1) == SQLITE_OK &&
                     bindValue(memo.get(), 3, type, text) && memo.run();
            } else {
                const QVariant value = engine.read(i + 1);
                ok = bindValue(whole.get(), i + 1, type, value) &&
                     bindValue(plain.get(), ++plainIndex, type, value);
            }
        }
        // No rowid is given, so SQLite numbers the rows 1, 2, 3 in insertion order. They match the
        // memos' `rid` only while the pass meets the records in number order without gaps.
        ok = ok && whole.run() && plain.run();
    }
    return ok;
}

bool createTables(sqlite3* oneTable, sqlite3* split, const FieldList& fields) {
    const QByteArray whole =
        (QStringLiteral("CREATE TABLE ledger ") + bareColumnsSql(fields)).toUtf8();
    const QByteArray plain =
        (QStringLiteral("CREATE TABLE ledger ") + bareColumnsSql(withoutMemos(fields))).toUtf8();
    return execBare(oneTable, whole.constData()) && execBare(split, plain.constData()) &&
           execBare(split, "CREATE TABLE memos(rid INTEGER NOT NULL, position INTEGER NOT NULL, "
                           "body TEXT NOT NULL, PRIMARY KEY(rid, position)) WITHOUT ROWID");
}

} // namespace

QString bareColumnsSql(const FieldList& fields) {
    QString sql = QStringLiteral("(");
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('"') + fields[i].name + QStringLiteral("\" ") +
               QLatin1String(columnType(fields[i].type));
    }
    return sql + QStringLiteral(")");
}

bool buildBareLedgers(const QString& kvrPath, const QString& oneTableDb, const QString& splitDb) {
    // openBare would open an existing file as it is, and CREATE TABLE would then fail on the old
    // tables.
    QFile::remove(oneTableDb);
    QFile::remove(splitDb);
    TableEngine engine;
    const QString alias = QStringLiteral("source");
    if (!engine.open(kvrPath, alias))
        return false;
    const FieldList fields = engine.fields();
    sqlite3* oneTable = openBare(oneTableDb);
    sqlite3* split = openBare(splitDb);
    // The null checks come first so that no SQL runs on a missing handle. One transaction per
    // database spares a sync for every inserted row.
    bool ok = oneTable != nullptr && split != nullptr && execBare(oneTable, "BEGIN") &&
              execBare(split, "BEGIN") && createTables(oneTable, split, fields) &&
              copyRecords(engine, fields, oneTable, split) && execBare(oneTable, "COMMIT") &&
              execBare(split, "COMMIT");
    // Reached on failure as well: closing rolls back a transaction still open, and closing a null
    // handle does nothing.
    sqlite3_close(oneTable);
    sqlite3_close(split);
    engine.close(alias);
    return ok;
}

sqlite3* openBare(const QString& dbPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !execBare(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL")) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too. On
        // success the caller owns the handle.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool execBare(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace vt::bench
