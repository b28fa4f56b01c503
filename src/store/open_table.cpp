/*
 * Keeps a table open as a pair of SQLite files, the main one and an attached companion for memo
 * texts. A process-wide registry claims both files before they are touched and frees them once the
 * connection is closed. load() brings the layout and record order into memory, and currentRow()
 * then reads records through reusable statements. Snapshots and savepoints let memory and database
 * go back together when a change fails. TableEngine::Impl at the end owns the open tables and can
 * close and reopen one in its slot.
 */
#include "store/open_table.h"

#include "store/field_codec.h"
#include "store/record_identity.h"
#include "store/stored_order.h"
#include "store/table_file.h"

#include <QFile>
#include <QMutex>
#include <algorithm>
#include <sys/stat.h>

namespace vt::store {

namespace {

// A file as the system knows it, whatever path names it (links included); {0, 0} when missing.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool isValid() const { return inode != 0; }
    friend bool operator==(const FileId& a, const FileId& b) {
        // Inode numbers are unique only within one device, so both parts are compared.
        return a.device == b.device && a.inode == b.inode;
    }
};

// stat() opens no descriptor, so it is safe on the files of an open pair.
FileId fileIdOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// The files of one pair: both paths and what they stood for when the pair was registered.
struct PairFiles {
    QString kvr;
    QString edt;
    FileId kvrId;
    FileId edtId;

    static PairFiles of(const QString& kvrPath) {
        const QString kvr = absolutePath(kvrPath);
        const QString edt = companionOf(kvr);
        return {kvr, edt, fileIdOf(kvr), fileIdOf(edt)};
    }
    bool shares(const QString& path, const FileId& id) const {
        // The path comparison also works for missing files, the identity one for links to the same
        // file. Without isValid(), two missing files would both be {0, 0} and look alike.
        return path == kvr || path == edt || (id.isValid() && (id == kvrId || id == edtId));
    }
    // Each file is tested against both files of the other pair, so one pair's companion cannot
    // serve as another pair's main file.
    bool overlaps(const PairFiles& other) const {
        return shares(other.kvr, other.kvrId) || shares(other.edt, other.edtId);
    }
};

// Guards openPairs(), which hands out a bare reference; hold the mutex for as long as the list is
// in use.
QMutex registryMutex;
QList<PairFiles>& openPairs() {
    static QList<PairFiles> pairs;
    return pairs;
}

// The caller must hold registryMutex. It is not taken here because a QMutex is not recursive and
// the callers already have it.
bool overlapsOpenPair(const PairFiles& files) {
    for (const PairFiles& open : openPairs()) {
        if (open.overlaps(files))
            return true;
    }
    return false;
}

// Test and append happen under one lock, so of two threads opening the same pair only one
// succeeds.
bool registerPair(const PairFiles& files) {
    QMutexLocker lock(&registryMutex);
    if (overlapsOpenPair(files))
        return false;
    openPairs().append(files);
    return true;
}

void unregisterPair(const QString& kvr) {
    QMutexLocker lock(&registryMutex);
    // The main path is enough to identify the entry, since registerPair() refuses a second pair
    // that shares it.
    openPairs().removeIf([&](const PairFiles& files) { return files.kvr == kvr; });
}

} // namespace

// The answer can be outdated as soon as the lock is released; open() makes its own claim through
// registerPair().
bool pairOpenInProcess(const QString& kvrPath) {
    const PairFiles files = PairFiles::of(kvrPath);
    QMutexLocker lock(&registryMutex);
    return overlapsOpenPair(files);
}

std::unique_ptr<OpenTable> OpenTable::open(const QString& kvrPath, const QString& alias) {
    const PairFiles files = PairFiles::of(kvrPath);
    const QString& kvr = files.kvr;
    const QString& edt = files.edt;
    // A pair open here is refused before any of its files is touched: on Linux closing any
    // descriptor of a file (even one opened only for a peek) drops every POSIX lock this process
    // holds on it, SQLite's exclusive locks included.
    if (!registerPair(files))
        return nullptr;
    // From here on the destructor gives the registration back, and it does so by `path`, which
    // must therefore be set before the first return below.
    std::unique_ptr<OpenTable> table(new OpenTable);
    table->path = kvr;
    table->alias = alias;
    // Nothing reaches SQLite that is not plainly one of our files: no journal, no companion and
    // no page of a foreign or enciphered file is ever written by a failed open.
    if (!looksLikeTableFile(kvr) || !looksLikeTableFile(edt))
        return nullptr; // the destructor unregisters
    Connection& db = table->db;
    // The chain stops at the first failure: the companion is attached only after the main file's
    // magic matches, and the exclusive locks come last, once load() has accepted the contents.
    const bool ok = db.open(kvr, false) && setExclusiveLocking(db) && magicMatches(db, "main") &&
                    attachCompanion(db, edt, false) && table->load() && setDurability(db) &&
                    takeExclusiveLocks(db);
    if (!ok)
        return nullptr; // the destructor closes and unregisters
    // Set only after full success, so that the destructor of a failed open leaves journals alone.
    table->opened_ = true;
    return table;
}

OpenTable::~OpenTable() {
    // SQLite cannot fully close a connection that still has prepared statements, so they go first.
    // cursor_ and lookup_ point into cursorStatements_ and are cleared before it.
    statements_.clear();
    cursor_ = nullptr;
    lookup_ = nullptr;
    cursorStatements_.clear();
    if (db.isOpen()) {
        if (db.inTransaction())
            db.exec("ROLLBACK");
        db.close();
    }
    if (opened_) {
        // A journal that stays behind after a clean close still holds old page images in the
        // clear; it goes, unless a failed rollback left it needed.
        removeIdleJournal(path);
        removeIdleJournal(companionOf(path));
        removeOrphanSuperJournals(path);
    }
    // Comes last: until the connection is closed and the journals are dealt with, no other open in
    // this process may get the pair.
    if (!path.isEmpty())
        unregisterPair(path);
}

bool OpenTable::load() {
    const auto list = readFieldList(db);
    if (!list)
        return false;
    fields = *list;
    positions.clear();
    // Field positions count from 1, list indexes from 0.
    for (int i = 0; i < fields.size(); ++i)
        positions.insert(fields.at(i).name, i + 1);

    hasKeys = hasOrderKey(db);
    hasIdentities = hasIdentityColumn(db);
    if (!loadStoredOrder(*this))
        return false;
    // every column must be there, even if a scan never asks for all of them
    if (!statement("SELECT rid, del, " + columnList(int(fields.size())) +
                   " FROM main.records LIMIT 1") ||
        !statement("SELECT 1 FROM memo.memos LIMIT 1"))
        return false;
    narrowCursor();
    // The first record; in an empty table this equals count() + 1, the place after the last
    // record.
    position = 1;
    return true;
}

bool OpenTable::hasMemoFields() const {
    for (const FieldDef& field : fields) {
        if (field.type == FieldType::Memo)
            return true;
    }
    return false;
}

// Returns a statement standing on the current record and sets *column to where the field is in it,
// or returns null on failure. The table keeps ownership, and the row lasts only until the cursor
// moves or is reset. Fields join the SELECT when first asked for, so a scan reads no columns it
// does not use.
sqlite3_stmt* OpenTable::currentRow(int fieldPosition, int* column) {
    if (!hasRecord() || !validPosition(fieldPosition))
        return nullptr;
    // cursorColumn_ maps a field position to its column in the SELECT; 0 means not selected, as
    // column 0 is the rid.
    if (cursorColumn_.at(fieldPosition) == 0) {
        // widen the cursor by this field
        resetCursor();
        QList<int> selected;
        // Example: with fields 2 and 5 selected and 3 asked for, the key becomes "2,3,5," and the
        // columns c2, c3, c5, which are columns 1, 2 and 3 of the result.
        for (int p = 1; p <= fields.size(); ++p) {
            if (cursorColumn_.at(p) != 0 || p == fieldPosition)
                selected.append(p);
        }
        QByteArray key, columns;
        for (int i = 0; i < selected.size(); ++i) {
            key += QByteArray::number(selected.at(i)) + ',';
            columns += ", c" + QByteArray::number(selected.at(i));
        }
        auto found = cursorStatements_.find(key);
        if (found == cursorStatements_.end()) {
            // This frees the statements cursor_ and lookup_ may point to. The reset above has
            // zeroed their positions, so the old pointers are not used before they are replaced.
            if (cursorStatements_.size() >= 64)
                cursorStatements_.clear();
            const QByteArray select = "SELECT rid" + columns + " FROM main.records WHERE rid ";
            found = cursorStatements_.insert(
                key, {std::make_shared<Statement>(db.get(), select + ">= ? ORDER BY rid"),
                      std::make_shared<Statement>(db.get(), select + "= ?")});
        }
        if (!found->first->isValid() || !found->second->isValid()) {
            narrowCursor();
            return nullptr;
        }
        cursor_ = found->first.get();
        lookup_ = found->second.get();
        for (int i = 0; i < selected.size(); ++i)
            cursorColumn_[selected.at(i)] = i + 1;
    }
    *column = cursorColumn_.at(fieldPosition);
    const qint64 rid = rids.at(position - 1);
    if (cursorPosition_ == position)
        return cursor_->get();
    if (lookupPosition_ == position)
        return lookup_->get();
    // The next record has a smaller rid, so this one lies outside the rising run and is fetched on
    // its own. With rids 1, 2, 9, 3, 4 the lookup reads 9 at position 3 while the cursor waits on
    // 2; cursorNext_ becomes 4, and the next step yields 3.
    if (position < count() && rids.at(position) < rid) {
        sqlite3_reset(lookup_->get());
        lookupPosition_ = 0;
        if (!lookup_->bindInt(1, rid) || lookup_->step() != SQLITE_ROW) {
            sqlite3_reset(lookup_->get());
            return nullptr;
        }
        lookupPosition_ = position;
        if (cursorNext_ == position)
            ++cursorNext_; // the cursor steps on to the record after this one
        return lookup_->get();
    }
    // Moving on by one record steps the open cursor; anything else seeks.
    if (cursorPosition_ > 0 && cursorNext_ == position) {
        if (cursor_->step() == SQLITE_ROW && cursor_->intAt(0) == rid) {
            cursorPosition_ = position;
            cursorNext_ = position + 1;
            return cursor_->get();
        }
    }
    // SQLite refuses to bind a statement that is still running, hence the reset. Zeroing
    // cursorPosition_ keeps a failed seek from passing for a loaded row.
    sqlite3_reset(cursor_->get());
    cursorPosition_ = 0;
    // The query asks for rid >= ?, so a missing record would return the one after it; comparing
    // the rid catches that.
    if (!cursor_->bindInt(1, rid) || cursor_->step() != SQLITE_ROW || cursor_->intAt(0) != rid) {
        sqlite3_reset(cursor_->get());
        return nullptr;
    }
    cursorPosition_ = position;
    cursorNext_ = position + 1;
    return cursor_->get();
}

// Forgets which fields were selected, so the next currentRow() builds its SELECT anew. The map has
// one extra entry because index 0 is unused.
void OpenTable::narrowCursor() {
    resetCursor();
    cursor_ = nullptr;
    lookup_ = nullptr;
    cursorColumn_ = QList<int>(fields.size() + 1, 0);
}

// A position of 0 means the statement holds no row. Testing it before the pointer avoids touching
// statements that have left the cache, and the reset ends the read a stepped SELECT keeps open.
void OpenTable::resetCursor() {
    if (cursorPosition_ != 0 && cursor_)
        sqlite3_reset(cursor_->get());
    if (lookupPosition_ != 0 && lookup_)
        sqlite3_reset(lookup_->get());
    cursorPosition_ = 0;
    cursorNext_ = 0;
    lookupPosition_ = 0;
}

// A missing memo and a failed read both give the empty text.
QString OpenTable::memoText(qint64 rid, int fieldPosition) {
    Statement* read = statement("SELECT body FROM memo.memos WHERE rid = ? AND position = ?");
    if (!read)
        return {};
    QString text;
    if (read->bindInt(1, rid) && read->bindInt(2, fieldPosition) && read->step() == SQLITE_ROW)
        text = read->textAt(0);
    read->reset();
    return text;
}

// Without `replace` the text is added to the end: "ab" stored and "cd" given leaves "abcd".
// Replacing with an empty text deletes the row, and adding an empty text does nothing.
bool OpenTable::addMemo(qint64 rid, int fieldPosition, const QString& text, bool replace) {
    if (text.isEmpty() && !replace)
        return true;
    Statement* write =
        text.isEmpty() ? statement("DELETE FROM memo.memos WHERE rid = ?1 AND position = ?2")
        : replace      ? statement("INSERT INTO memo.memos(rid, position, body) VALUES(?1, ?2, ?3) "
                                        "ON CONFLICT(rid, position) DO UPDATE SET body = excluded.body")
                       : statement("INSERT INTO memo.memos(rid, position, body) VALUES(?1, ?2, ?3) "
                                        "ON CONFLICT(rid, position) DO UPDATE SET body = body || "
                                        "excluded.body");
    if (!write || !write->bindInt(1, rid) || !write->bindInt(2, fieldPosition))
        return false;
    // The DELETE has two parameters, so a third is bound only when there is text.
    if (!text.isEmpty() && !write->bindText(3, text))
        return false;
    return write->run();
}

// The pointer belongs to the cache and dies when a later call finds it full and empties it, so use
// it at once and do not keep it across another statement() call.
Statement* OpenTable::statement(const QByteArray& sql) {
    auto found = statements_.constFind(sql);
    if (found != statements_.constEnd())
        return found->get();
    auto prepared = std::make_shared<Statement>(db.get(), sql);
    if (!prepared->isValid())
        return nullptr;
    if (statements_.size() >= 200)
        statements_.clear();
    statements_.insert(sql, prepared);
    return prepared.get();
}

void OpenTable::saveSnapshot() {
    snapshot_ = Snapshot{fields, positions, rids, deleted, hasKeys, keys, hasIdentities, position};
}

void OpenTable::restoreSnapshot() {
    fields = snapshot_.fields;
    positions = snapshot_.positions;
    rids = snapshot_.rids;
    deleted = snapshot_.deleted;
    hasKeys = snapshot_.hasKeys;
    keys = snapshot_.keys;
    hasIdentities = snapshot_.hasIdentities;
    position = snapshot_.position;
    snapshot_ = Snapshot{};
    // The cursor's positions referred to the record list just replaced.
    resetCursor();
}

void OpenTable::noteFailure() {
    resetCursor();
    // SQLite can roll back a whole transaction by itself, for example when the disk is full. The
    // step is then gone from the database, so memory follows it and the step is marked broken. If
    // the transaction still stands, memory stays as it is.
    if (stepOpen && !db.inTransaction()) {
        restoreSnapshot();
        stepBroken = true;
    }
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
    active_ = connection_.exec("SAVEPOINT change");
}

Savepoint::~Savepoint() {
    // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE takes it
    // off.
    if (active_)
        connection_.exec("ROLLBACK TO change; RELEASE change");
}

bool Savepoint::release() {
    // After a failed release active_ stays true, so the destructor still rolls the change back.
    if (!active_ || !connection_.exec("RELEASE change"))
        return false;
    active_ = false;
    return true;
}

} // namespace vt::store

namespace vt {

// Returns the reopened file's user_version, or -1 when the table is not in the list or cannot be
// opened again. Either way past the lookup, `table` is destroyed and the caller's pointer must not
// be used again.
qint64 TableEngine::Impl::reopen(store::OpenTable* table, int position) {
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [table](const auto& open) { return open.get() == table; });
    if (it == tables.end())
        return -1;
    // Copied because the table that holds them is destroyed before they are needed.
    const QString path = table->path;
    const QString alias = table->alias;
    const bool wasCurrent = current == table;
    if (stepTable == table)
        stepTable = nullptr;
    // The old table must go first, since open() refuses a pair that is still registered.
    it->reset(); // closed: locks released, an idle journal removed, a hot one kept
    auto fresh = store::OpenTable::open(path, alias);
    if (!fresh) {
        // The slot is empty now and must not stay, because find() dereferences each entry.
        tables.erase(it);
        if (wasCurrent)
            current = nullptr;
        return -1;
    }
    const qint64 version = fresh->db.queryText("PRAGMA main.user_version").toLongLong();
    // The file may hold fewer records than before: position 12 with 8 records left becomes 9, just
    // after the last.
    fresh->position = std::clamp(position, 0, fresh->count() + 1);
    *it = std::move(fresh);
    if (wasCurrent)
        current = it->get();
    return version;
}

store::OpenTable* TableEngine::Impl::find(const QString& alias) const {
    for (const auto& table : tables) {
        if (table->alias == alias)
            return table.get();
    }
    return nullptr;
}

} // namespace vt
