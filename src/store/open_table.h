#pragma once

#include "store/record_table.h"
#include "store/sqlite_handle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace vt::store {

// One table open in the engine: its connection (the .kvr with the .edt attached as "memo"), its
// field list, the row ids in stored order and the current position.
class OpenTable {
public:
    // Opens and locks the pair; nullptr when it is not a valid table or is locked elsewhere.
    static std::unique_ptr<OpenTable> open(const QString& kvrPath, const QString& alias);
    ~OpenTable();

    QString path; // absolute path of the .kvr
    QString alias;
    Connection db;
    FieldList fields;
    QHash<QString, int> positions; // field name -> 1-based position
    QList<qint64> rids;            // stored order
    QList<bool> deleted;           // parallel to rids
    bool hasKeys = false;          // the records carry an order key (store/stored_order.h)
    QList<qint64> keys;            // parallel to rids when hasKeys, else empty
    bool hasIdentities = false;    // the records have the identity column (record_identity.h)
    int position = 0;              // 0 = at start, count()+1 = at end

    int count() const { return int(rids.size()); }
    bool hasRecord() const { return position >= 1 && position <= count(); }
    qint64 currentRid() const { return hasRecord() ? rids.at(position - 1) : 0; }
    bool validPosition(int fieldPosition) const {
        return fieldPosition >= 1 && fieldPosition <= fields.size();
    }
    FieldType typeAt(int fieldPosition) const { return fields.at(fieldPosition - 1).type; }
    bool hasMemoFields() const;

    // The cursor row of the current record holding field `fieldPosition` (not a memo), with
    // the column it is in; nullptr when there is no current record.
    //
    // The cursor selects only the fields read since the last narrowCursor(), since SQLite
    // extracts every selected column at each step: a scan that reads five of 45 fields pays
    // for five. A field read for the first time widens the cursor (a cached statement) and
    // seeks once. A record that stands before one with a smaller row id (it was inserted before
    // another) is read by a lookup of its own, so that the cursor keeps stepping through the run
    // of row ids around it.
    sqlite3_stmt* currentRow(int fieldPosition, int* column);
    // Forgets which fields were read (a new scan starts).
    void narrowCursor();
    // Must follow every write: the cursor is read again from the file.
    void resetCursor();

    QString memoText(qint64 rid, int fieldPosition);
    // Puts `text` after the memo's text, or replaces the memo's text.
    bool addMemo(qint64 rid, int fieldPosition, const QString& text, bool replace);

    // Cached statements by their SQL text.
    Statement* statement(const QByteArray& sql);

    // --- steps ---
    bool stepOpen = false;
    bool stepBroken = false; // SQLite ended the step's transaction after an error
    void saveSnapshot();
    void restoreSnapshot();
    // After a commit: the copies go, so that later changes need not copy the shared lists.
    void dropSnapshot() { snapshot_ = Snapshot{}; }
    // After a failed write: when SQLite rolled the whole step back, the memory follows.
    void noteFailure();

private:
    OpenTable() = default;
    bool load();

    bool opened_ = false; // fully opened and locked: its journals are ours to tidy
    Statement* cursor_ = nullptr;
    int cursorPosition_ = 0;      // the record the cursor stands on; 0 = none
    int cursorNext_ = 0;          // the record a step of the cursor is expected to reach
    Statement* lookup_ = nullptr; // the same fields of one record by row id
    int lookupPosition_ = 0;      // the record the lookup holds; 0 = none
    QList<int> cursorColumn_;     // by field position: column in the cursor, 0 = not selected
    // by selected fields, the cursor and its lookup
    QHash<QByteArray, std::pair<std::shared_ptr<Statement>, std::shared_ptr<Statement>>>
        cursorStatements_;
    QHash<QByteArray, std::shared_ptr<Statement>> statements_;
    struct Snapshot {
        FieldList fields;
        QHash<QString, int> positions;
        QList<qint64> rids;
        QList<bool> deleted;
        bool hasKeys = false;
        QList<qint64> keys;
        bool hasIdentities = false;
        int position = 0;
    } snapshot_;
};

// A nested transaction around one multi-statement change: inside a step it joins the step, else
// it commits on release. Rolled back unless released.
class Savepoint {
public:
    explicit Savepoint(Connection& connection);
    ~Savepoint();
    bool isActive() const { return active_; }
    bool release();

private:
    Connection& connection_;
    bool active_ = false;
};

// Pairs open in this process, so that no pair open here is created, removed, replaced or even
// peeked at: true when either file of the pair `kvrPath` is a file of a pair open here, by path or
// (through links) by identity.
bool pairOpenInProcess(const QString& kvrPath);

} // namespace vt::store

namespace vt {

struct TableEngine::Impl {
    std::vector<std::unique_ptr<store::OpenTable>> tables;
    store::OpenTable* current = nullptr;
    store::OpenTable* stepTable = nullptr; // the table of the open step, if any

    store::OpenTable* find(const QString& alias) const;
    // Closes `table` and opens its pair again in its place, at `position`; what the files hold
    // is then what the memory holds. The table is gone (and true) when it does not open again.
    // Returns the new table's user_version, or -1 when it did not open.
    qint64 reopen(store::OpenTable* table, int position);
};

} // namespace vt
