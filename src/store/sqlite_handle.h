#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace vt::store {

// A prepared statement, finalized when it goes.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QByteArray& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void reset();
    bool bindInt(int index, qint64 value);
    bool bindText(int index, const QString& text);
    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Steps to the end; true when it finished without error. Resets the statement afterwards.
    bool run();

    qint64 intAt(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString textAt(int column) const;
    bool isNullAt(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A database connection, closed when it goes.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file read-write (never creates it), or with `create` makes it.
    bool open(const QString& path, bool create);
    // Opens an existing file only to read it, in defensive mode: for files not known to be ours.
    bool openReadOnly(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }

    // Runs SQL text without values (schema statements, pragmas, transaction control).
    bool exec(const QByteArray& sql);
    // The first column of the first row of a query without values; empty when none.
    QString queryText(const QByteArray& sql);
    bool inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

private:
    sqlite3* db_ = nullptr;
};

// The name SQLite needs for a path in this file system.
QByteArray sqlitePath(const QString& path);
// A "file:" URI for `path` that opens it read-write and never creates it.
QByteArray existingFileUri(const QString& path);

} // namespace vt::store
