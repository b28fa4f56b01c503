/*
 * Owns SQLite connections and prepared statements, and keeps the text of the latest noted failure
 * for the whole process. A connection is opened and configured first; statements are then prepared
 * on its handle, bound, stepped and reset for reuse. Errors come back as false, an empty string or
 * an SQLite code. A failed read-write open, exec or run also overwrites the text that
 * lastStoreFailure returns, and a later success leaves it standing.
 */
#include "store/sqlite_handle.h"

#include "store/store_failure.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace vt {

namespace {

QString& lastFailure() {
    static QString text;
    return text;
}

} // namespace

QString lastStoreFailure() {
    return lastFailure();
}

} // namespace vt

namespace vt::store {

namespace {

// Keeps why `call` on `db` failed, while SQLite still holds the reason.
void noteFailure(sqlite3* db, const QByteArray& call) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    // A long statement shows only its first 80 bytes; without a connection the text says so and
    // the code is SQLITE_MISUSE.
    vt::lastFailure() = QString::fromUtf8(call.left(80)) + u' ' +
                        QString::fromUtf8(file ? file : "") + QStringLiteral(": ") +
                        QString::fromUtf8(db ? sqlite3_errmsg(db) : "no connection") +
                        QStringLiteral(" (") +
                        QString::number(db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE) + u')';
}

} // namespace

Statement::Statement(sqlite3* db, const QByteArray& sql) {
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        // The source is left null, so its destructor finalizes nothing.
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        // A reset alone keeps the bound values; cleared, a parameter not bound again is NULL
        // rather than the previous run's value.
        sqlite3_clear_bindings(stmt_);
    }
}

bool Statement::bindInt(int index, qint64 value) {
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool Statement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone on return.
    return sqlite3_bind_text64(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

int Statement::step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

bool Statement::run() {
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = step();
    // A statement that failed to prepare has no handle to ask, so the earlier failure text stays.
    if (rc != SQLITE_DONE && stmt_)
        noteFailure(sqlite3_db_handle(stmt_), sqlite3_sql(stmt_));
    reset();
    return rc == SQLITE_DONE;
}

QString Statement::textAt(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer and length 0, hence an empty string.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

Connection::~Connection() {
    close();
}

namespace {

// Settings of every connection. The schema of a file is never trusted: a trigger or view in it
// (never one of ours) may call no function with side effects.
bool configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    // No waiting: a file locked by another connection fails at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 0);
    return sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK;
}

} // namespace

bool Connection::open(const QString& path, bool create) {
    close();
    // SQLITE_OPEN_URI also lets a later ATTACH on this connection take a "file:" name.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI |
                      (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite may fall back to read-only on a write-protected file and still report success, so
    // that is checked separately.
    if (sqlite3_open_v2(sqlitePath(path).constData(), &db_, flags, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(db_, "main") != 0 || !configure(db_)) {
        noteFailure(db_, "open " + sqlitePath(path));
        close();
        return false;
    }
    return true;
}

bool Connection::openReadOnly(const QString& path) {
    close();
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    // Defensive mode besides: no statement can write the schema or the pages directly.
    if (sqlite3_open_v2(sqlitePath(path).constData(), &db_, flags, nullptr) != SQLITE_OK ||
        !configure(db_) ||
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    return true;
}

void Connection::close() {
    if (db_) {
        // With statements still unfinalized, close_v2 defers the real close until the last of them
        // goes.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Connection::exec(const QByteArray& sql) {
    if (db_ && sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    noteFailure(db_, sql);
    return false;
}

QString Connection::queryText(const QByteArray& sql) {
    Statement statement(db_, sql);
    if (statement.step() != SQLITE_ROW)
        return {};
    return statement.textAt(0);
}

QByteArray sqlitePath(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray existingFileUri(const QString& path) {
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // Escaping all but the slashes keeps a '?' in a name out of the query part: "/a b?.kvr"
    // becomes "file:/a%20b%3F.kvr?mode=rw".
    return "file:" + absolute.toPercentEncoding("/") + "?mode=rw";
}

} // namespace vt::store
