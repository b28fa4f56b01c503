#include "bare_ledger.h"

#include <QFile>
#include <sqlite3.h>

namespace vt::bench {

namespace {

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

bool bindValue(sqlite3_stmt* statement, int index, FieldType type, const QVariant& value) {
    switch (type) {
    case FieldType::Int16:
        return sqlite3_bind_int(statement, index, value.toInt()) == SQLITE_OK;
    case FieldType::DateTime:
        return sqlite3_bind_int64(statement, index, value.toDateTime().toMSecsSinceEpoch()) ==
               SQLITE_OK;
    case FieldType::Float:
    case FieldType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case FieldType::Bytes: {
        const QByteArray bytes = value.toByteArray();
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

bool copyRecords(TableEngine& engine, sqlite3* db, const FieldList& fields) {
    QString sql = QStringLiteral("INSERT INTO ledger VALUES (");
    for (int i = 0; i < fields.size(); ++i)
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    sql += QStringLiteral(")");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (engine.first(); ok && !engine.atEnd(); engine.skip()) {
        for (int i = 0; ok && i < fields.size(); ++i) {
            const FieldType type = fields[i].type;
            const QVariant value =
                type == FieldType::Memo ? QVariant(engine.readMemo(i + 1)) : engine.read(i + 1);
            ok = bindValue(insert, i + 1, type, value);
        }
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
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

bool buildBareLedger(const QString& kvrPath, const QString& dbPath) {
    QFile::remove(dbPath);
    TableEngine engine;
    const QString alias = QStringLiteral("source");
    if (!engine.open(kvrPath, alias))
        return false;
    const FieldList fields = engine.fields();
    sqlite3* db = openBare(dbPath);
    bool ok = db != nullptr;
    ok = ok && execBare(db, "BEGIN");
    ok =
        ok &&
        execBare(
            db,
            (QStringLiteral("CREATE TABLE ledger ") + bareColumnsSql(fields)).toUtf8().constData());
    ok = ok && copyRecords(engine, db, fields);
    ok = ok && execBare(db, "COMMIT");
    sqlite3_close(db);
    engine.close(alias);
    return ok;
}

sqlite3* openBare(const QString& dbPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !execBare(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool execBare(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace vt::bench
