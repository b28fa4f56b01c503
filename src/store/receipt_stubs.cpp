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
    path_ = path;
    return true;
}

void ReceiptStubs::close() {
    db_.close();
    path_.clear();
}

bool ReceiptStubs::keep(const QString& path, const QList<ReceiptStub>& stubs) {
    if (!open(path, true) || !db_.exec("BEGIN IMMEDIATE"))
        return false;
    store::Statement insert(db_.get(),
                            "INSERT INTO stubs(ident, journal, receipt) VALUES(?1, ?2, ?3)");
    store::Statement prune(db_.get(),
                           "DELETE FROM stubs WHERE ident = ?1 AND seq NOT IN (SELECT "
                           "seq FROM stubs WHERE ident = ?1 ORDER BY seq DESC LIMIT ?2)");
    bool ok = insert.isValid() && prune.isValid();
    for (const ReceiptStub& stub : stubs) {
        if (!ok)
            break;
        if (stub.identity == 0)
            continue;
        ok = insert.bindInt(1, stub.identity) && insert.bindText(2, stub.journalEntry) &&
             insert.bindText(3, stub.receipt) && insert.run() && prune.bindInt(1, stub.identity) &&
             prune.bindInt(2, kStubsKept) && prune.run();
    }
    if (ok && db_.exec("COMMIT"))
        return true;
    db_.exec("ROLLBACK");
    return false;
}

std::optional<ReceiptStub> ReceiptStubs::stubOf(const QString& path, qint64 identity,
                                                const QString& journal) {
    if (identity == 0 || !open(path, false))
        return std::nullopt;
    store::Statement select(
        db_.get(), "SELECT journal, receipt FROM stubs WHERE ident = ?1 ORDER BY seq DESC");
    if (!select.isValid() || !select.bindInt(1, identity))
        return std::nullopt;
    while (select.step() == SQLITE_ROW) {
        const QString entry = select.textAt(0);
        if (!entry.isEmpty() && journal.endsWith(entry))
            return ReceiptStub{identity, entry, select.textAt(1)};
    }
    return std::nullopt;
}

} // namespace vt
