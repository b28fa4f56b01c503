/*
 * Stores receipt texts in an SQLite file and finds them again by record and journal ending. Both
 * keep and stubOf first call open, which reuses the connection while the path stays the same and
 * otherwise closes it and prepares everything anew. keep may create the file, stubOf may not. The
 * three prepared statements are shared between calls, so they are reset after use.
 */
#include "store/receipt_stubs.h"

#include "platform/files.h"

namespace vt {

namespace {

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS stubs(seq INTEGER PRIMARY KEY, ident INTEGER NOT NULL, "
    "journal TEXT NOT NULL, receipt TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS stubs_of_record ON stubs(ident, seq);";

} // namespace

bool ReceiptStubs::open(const QString& path, bool create) {
    if (db_.isOpen() && path_ == path)
        return true;
    close();
    if (!create && !fileExists(path))
        return false;
    // The only connection of the run: exclusive, so the log needs no shared memory file.
    if (!db_.open(path, create) || !db_.exec("PRAGMA locking_mode=EXCLUSIVE") ||
        db_.queryText("PRAGMA journal_mode=WAL").compare(u"wal", Qt::CaseInsensitive) != 0 ||
        !db_.exec("PRAGMA synchronous=NORMAL") || !db_.exec(kSchema)) {
        close();
        return false;
    }
    insert_ = store::Statement(db_.get(),
                               "INSERT INTO stubs(ident, journal, receipt) VALUES(?1, ?2, ?3)");
    prune_ = store::Statement(db_.get(), "DELETE FROM stubs WHERE ident = ?1 AND seq NOT IN "
                                         "(SELECT seq FROM stubs WHERE ident = ?1 "
                                         "ORDER BY seq DESC LIMIT ?2)");
    select_ = store::Statement(
        db_.get(), "SELECT journal, receipt FROM stubs WHERE ident = ?1 ORDER BY seq DESC");
    if (!insert_.isValid() || !prune_.isValid() || !select_.isValid()) {
        close();
        return false;
    }
    // Set only once everything is prepared, so the early return above never accepts a half-opened
    // file.
    path_ = path;
    return true;
}

void ReceiptStubs::close() {
    // The statements belong to the connection, so they are released before it closes.
    insert_ = {};
    prune_ = {};
    select_ = {};
    db_.close();
    path_.clear();
}

bool ReceiptStubs::keep(const QString& path, const QList<ReceiptStub>& stubs) {
    if (!open(path, true) || !db_.exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    for (const ReceiptStub& stub : stubs) {
        if (!ok)
            break;
        if (stub.identity == 0)
            continue;
        // Pruning follows each insert, so the new row counts among the newest. With kStubsKept =
        // 2, a record holding seq 4 and 7 that gains 9 keeps 9 and 7 and loses 4.
        ok = insert_.bindInt(1, stub.identity) && insert_.bindText(2, stub.journalEntry) &&
             insert_.bindText(3, stub.receipt) && insert_.run() &&
             prune_.bindInt(1, stub.identity) && prune_.bindInt(2, kStubsKept) && prune_.run();
    }
    insert_.reset();
    prune_.reset();
    if (ok && db_.exec("COMMIT"))
        return true;
    // Also reached when COMMIT fails: a transaction left open would make the next BEGIN fail.
    db_.exec("ROLLBACK");
    return false;
}

std::optional<ReceiptStub> ReceiptStubs::stubOf(const QString& path, qint64 identity,
                                                const QString& journal) {
    if (identity == 0 || !open(path, false))
        return std::nullopt;
    select_.reset();
    if (!select_.bindInt(1, identity))
        return std::nullopt;
    std::optional<ReceiptStub> found;
    while (!found && select_.step() == SQLITE_ROW) {
        const QString entry = select_.textAt(0);
        // Every text ends with the empty text, so an empty entry would match any journal. Rows
        // come newest first, so the first match is the newest one.
        if (!entry.isEmpty() && journal.endsWith(entry))
            found = ReceiptStub{identity, entry, select_.textAt(1)};
    }
    // The loop may stop on a row; without the reset the SELECT would keep its read transaction
    // open.
    select_.reset();
    return found;
}

} // namespace vt
