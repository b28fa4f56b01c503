/*
 * Carries out the table operations on tables opened under an alias, one of which is current and
 * takes the reads, moves and changes. A change is first checked and encoded as a whole, then
 * written through SQLite, and only after that succeeds are the row ids, marks, keys and position
 * in memory brought up to date. Changes that need several statements run in a Savepoint, which
 * joins an open step. A step belongs to the table that was current at beginStep, and commitStep
 * and rollbackStep act on that table even when another has become current since.
 */
#include "store/record_table.h"

#include "platform/files.h"
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_identity.h"
#include "store/stored_order.h"
#include "store/table_file.h"

#include <QMap>
#include <algorithm>

namespace vt {

using store::OpenTable;
using store::Savepoint;
using store::StoredValue;

namespace {

// Values of a change sorted out: plain columns and memo texts, each by field position.
struct Change {
    // Sorted by position, so the column names in the SQL text and the values bound to it follow
    // the same order, and the same set of fields gives the same text for the statement cache.
    QMap<int, StoredValue> columns;
    QMap<int, QString> memos;
};

// Checks every value before anything is written: one position out of range or one value that
// cannot be encoded refuses the whole change. A position given twice keeps its last value, since
// insert replaces the earlier entry.
std::optional<Change> sortOut(const OpenTable& table, const FieldValues& values) {
    Change change;
    for (const auto& [position, value] : values) {
        if (!table.validPosition(position))
            return std::nullopt;
        const FieldDef& field = table.fields.at(position - 1);
        if (field.type == FieldType::Memo) {
            // An invalid QVariant is let through and becomes an empty text.
            if (value.isValid() && !value.canConvert<QString>())
                return std::nullopt;
            change.memos.insert(position, value.toString());
            continue;
        }
        const auto stored = store::encodeValue(field, value);
        if (!stored)
            return std::nullopt;
        change.columns.insert(position, *stored);
    }
    return change;
}

// Fills the parameters from 1 in ascending field position; those after columns.size() are left to
// the caller.
bool bindColumns(store::Statement* statement, const QMap<int, StoredValue>& columns) {
    int index = 1;
    for (const StoredValue& value : columns) {
        if (!store::bindValue(statement->get(), index++, value))
            return false;
    }
    return true;
}

bool updateColumns(OpenTable& table, qint64 rid, const QMap<int, StoredValue>& columns) {
    // A change of memo fields alone arrives here without columns, and an UPDATE with an empty SET
    // list would not compile.
    if (columns.isEmpty())
        return true;
    QByteArray sql = "UPDATE main.records SET ";
    const QList<int> positions = columns.keys();
    // Fields 3 and 7 give "SET c3 = ?, c7 = ? WHERE rid = ?", with the row id bound as parameter
    // 3.
    for (int i = 0; i < positions.size(); ++i)
        sql += (i ? ", c" : "c") + QByteArray::number(positions.at(i)) + " = ?";
    sql += " WHERE rid = ?";
    store::Statement* update = table.statement(sql);
    if (!update || !bindColumns(update, columns) || !update->bindInt(int(columns.size()) + 1, rid))
        return false;
    return update->run();
}

// Inserts a record; with `orderKey` into a table whose records carry an order key. In a table
// whose records have identities the new record gets a new one.
std::optional<qint64> insertRecord(OpenTable& table, const QMap<int, StoredValue>& columns,
                                   std::optional<qint64> orderKey = std::nullopt) {
    QByteArray names, marks;
    const QList<int> positions = columns.keys();
    for (int i = 0; i < positions.size(); ++i) {
        names += (i ? ", c" : "c") + QByteArray::number(positions.at(i));
        marks += i ? ", ?" : "?";
    }
    // Values that belong to no field take the parameters after the field values. Fields 2 and 5
    // with an order key and an identity give "c2, c5, ord, ident", and the two extra values are
    // bound as parameters 3 and 4.
    QList<qint64> extra;
    const auto addColumn = [&](const QByteArray& name, qint64 value) {
        names += (names.isEmpty() ? "" : ", ") + name;
        marks += marks.isEmpty() ? "?" : ", ?";
        extra.append(value);
    };
    if (orderKey)
        addColumn("ord", *orderKey);
    if (table.hasIdentities)
        addColumn(store::kIdentityColumn, store::newIdentity());
    // A blank record without order key and identity has no column to name, so del is named to keep
    // the INSERT valid.
    const QByteArray sql = names.isEmpty()
                               ? QByteArray("INSERT INTO main.records(del) VALUES(0)")
                               : "INSERT INTO main.records(" + names + ") VALUES(" + marks + ")";
    store::Statement* insert = table.statement(sql);
    if (!insert || !bindColumns(insert, columns))
        return std::nullopt;
    for (int i = 0; i < extra.size(); ++i) {
        if (!insert->bindInt(int(columns.size()) + 1 + i, extra.at(i)))
            return std::nullopt;
    }
    if (!insert->run())
        return std::nullopt;
    // Read at once, because a later insert on the same connection would change it.
    return sqlite3_last_insert_rowid(table.db.get());
}

bool writeMemos(OpenTable& table, qint64 rid, const QMap<int, QString>& memos) {
    // Each caller holds a savepoint around this loop, so a failure at the second memo also undoes
    // the first.
    for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
        if (!table.addMemo(rid, it.key(), it.value(), true))
            return false;
    }
    return true;
}

} // namespace

TableEngine::TableEngine() : d_(std::make_unique<Impl>()) {}

TableEngine::~TableEngine() {
    closeAll();
}

bool TableEngine::create(const QString& kvrPath, const FieldList& fields) {
    if (kvrPath.isEmpty() || store::pairOpenInProcess(kvrPath))
        return false;
    return store::buildPair(kvrPath, fields, {});
}

bool TableEngine::exists(const QString& kvrPath) {
    return !kvrPath.isEmpty() && fileExists(kvrPath) && fileExists(store::companionOf(kvrPath));
}

bool TableEngine::isPairOpen(const QString& kvrPath) {
    return !kvrPath.isEmpty() && store::pairOpenInProcess(kvrPath);
}

QString TableEngine::companionPath(const QString& kvrPath) {
    return store::companionOf(kvrPath);
}

bool TableEngine::open(const QString& kvrPath, const QString& alias) {
    if (alias.isEmpty() || kvrPath.isEmpty() || d_->find(alias))
        return false;
    // A second open of a pair open here is refused before anything touches its files.
    if (store::pairOpenInProcess(kvrPath) || !finishPendingReplace(kvrPath))
        return false;
    auto table = OpenTable::open(kvrPath, alias);
    if (!table)
        return false;
    // The raw pointer stays good after the move and when the vector grows, since the vector holds
    // owning pointers and the table itself does not move.
    d_->current = table.get();
    d_->tables.push_back(std::move(table));
    return true;
}

bool TableEngine::setCurrent(const QString& alias) {
    OpenTable* table = d_->find(alias);
    if (!table)
        return false;
    d_->current = table;
    return true;
}

bool TableEngine::isOpen(const QString& alias) const {
    return d_->find(alias) != nullptr;
}

QString TableEngine::currentAlias() const {
    return d_->current ? d_->current->alias : QString();
}

void TableEngine::close(const QString& alias) {
    auto& tables = d_->tables;
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [&](const auto& table) { return table->alias == alias; });
    if (it == tables.end())
        return;
    // Both raw pointers must be cleared before the erase destroys the table they point to. No
    // other table becomes current in its place.
    if (d_->current == it->get())
        d_->current = nullptr;
    if (d_->stepTable == it->get())
        d_->stepTable = nullptr; // closing rolls an open step back
    tables.erase(it);
}

void TableEngine::closeAll() {
    d_->current = nullptr;
    d_->stepTable = nullptr;
    d_->tables.clear();
}

int TableEngine::recordCount() const {
    return d_->current ? d_->current->count() : 0;
}

int TableEngine::fieldCount() const {
    return d_->current ? int(d_->current->fields.size()) : 0;
}

QString TableEngine::fieldName(int position) const {
    return field(position).name;
}

FieldDef TableEngine::field(int position) const {
    const OpenTable* table = d_->current;
    // An invalid position, or no current table, gives a definition with an empty name, which is
    // also what fieldName then returns.
    if (!table || !table->validPosition(position))
        return FieldDef{QString(), FieldType::Text, 0};
    return table->fields.at(position - 1);
}

FieldList TableEngine::fields() const {
    return d_->current ? d_->current->fields : FieldList();
}

int TableEngine::fieldPosition(const QString& name) const {
    // Positions start at 1, so the 0 for an unknown name fails the range check in read and write.
    // The name must match exactly, including case.
    return d_->current ? d_->current->positions.value(name, 0) : 0;
}

void TableEngine::first() {
    if (OpenTable* table = d_->current) {
        table->position = 1;
        table->narrowCursor(); // a scan starts: it selects what it reads
    }
}

void TableEngine::skip(int count) {
    // The sum is made in 64 bits so that a large count cannot overflow before it is clamped. With
    // 10 records, skip(5) from record 8 stops at 11, the end, and skip(-20) stops at 0, the start.
    if (OpenTable* table = d_->current)
        table->position =
            int(std::clamp<qint64>(qint64(table->position) + count, 0, qint64(table->count()) + 1));
}

void TableEngine::goTo(int recordNumber) {
    if (OpenTable* table = d_->current)
        table->position = std::clamp(recordNumber, 0, table->count() + 1);
}

int TableEngine::recordNumber() const {
    return d_->current ? d_->current->position : 0;
}

bool TableEngine::atStart() const {
    const OpenTable* table = d_->current;
    // An empty table is at its start and at its end at the same time, whatever the position, so a
    // loop that runs until atEnd does not enter it.
    return !table || table->position < 1 || table->count() == 0;
}

bool TableEngine::atEnd() const {
    const OpenTable* table = d_->current;
    return !table || table->position > table->count() || table->count() == 0;
}

bool TableEngine::isDeleted() const {
    const OpenTable* table = d_->current;
    return table && table->hasRecord() && table->deleted.at(table->position - 1);
}

QVariant TableEngine::read(int position) const {
    OpenTable* table = d_->current;
    // An invalid QVariant means that there is no such field or no current table; a valid field
    // without a current record gives the empty value of its type instead.
    if (!table || !table->validPosition(position))
        return {};
    const FieldType type = table->typeAt(position);
    if (!table->hasRecord())
        return store::emptyValue(type);
    if (type == FieldType::Memo)
        return table->memoText(table->currentRid(), position);
    int column = 0;
    sqlite3_stmt* row = table->currentRow(position, &column);
    if (!row)
        return store::emptyValue(type);
    return store::decodeColumn(row, column, type);
}

QVariant TableEngine::read(const QString& fieldName) const {
    return read(fieldPosition(fieldName));
}

bool TableEngine::write(int position, const QVariant& value) {
    return modify({{position, value}});
}

bool TableEngine::modify(const FieldValues& values) {
    OpenTable* table = d_->current;
    if (!table || !table->hasRecord())
        return false;
    const auto change = sortOut(*table, values);
    if (!change)
        return false;
    if (change->columns.isEmpty() && change->memos.isEmpty())
        return true;
    // The cursor is given up before the write. Nothing reads through it until the method ends, so
    // the next read fetches the row again and sees the new values.
    table->resetCursor();
    const qint64 rid = table->currentRid();
    bool ok = false;
    if (change->memos.isEmpty()) {
        ok = updateColumns(*table, rid, change->columns); // one statement, one file
    } else {
        // Memo texts lie in the attached companion file, so the columns and the memos take several
        // statements, which must succeed or fail together. The && chain stops at the first
        // failure, and without release the savepoint rolls back as it goes out of scope.
        Savepoint savepoint(table->db);
        ok = savepoint.isActive() && updateColumns(*table, rid, change->columns) &&
             writeMemos(*table, rid, change->memos) && savepoint.release();
    }
    // Called after the savepoint's block has ended, so its rollback is already done when the state
    // of the step is looked at.
    if (!ok)
        table->noteFailure();
    return ok;
}

bool TableEngine::append(const FieldValues& values) {
    OpenTable* table = d_->current;
    if (!table)
        return false;
    if (table->hasKeys)
        return insertBefore(table->count() + 1, values); // the new record needs its key
    const auto change = sortOut(*table, values);
    if (!change)
        return false;
    table->resetCursor();
    std::optional<qint64> rid;
    bool ok = false;
    if (change->memos.isEmpty()) {
        // A single INSERT is atomic by itself and needs no savepoint.
        rid = insertRecord(*table, change->columns);
        ok = rid.has_value();
    } else {
        Savepoint savepoint(table->db);
        ok = savepoint.isActive() && (rid = insertRecord(*table, change->columns)) &&
             writeMemos(*table, *rid, change->memos) && savepoint.release();
    }
    if (!ok) {
        table->noteFailure();
        return false;
    }
    // The lists are extended only after the write has succeeded, and both together, because
    // deleted is parallel to rids. The new record becomes the current one.
    table->rids.append(*rid);
    table->deleted.append(false);
    table->position = table->count();
    return true;
}

bool TableEngine::insertBefore(int recordNumber, const FieldValues& values) {
    OpenTable* table = d_->current;
    // count() + 1 is allowed and puts the record after the last one; append relies on this for
    // tables with order keys.
    if (!table || recordNumber < 1 || recordNumber > table->count() + 1)
        return false;
    const auto change = sortOut(*table, values);
    if (!change)
        return false;
    table->resetCursor();
    const int index = recordNumber - 1;
    const store::KeyPlan plan = store::planKey(*table, index);
    std::optional<qint64> rid;
    bool ok = false;
    {
        // The order key's column, a renumbering and the record: all or nothing.
        Savepoint savepoint(table->db);
        // The plan is written before the record, since the INSERT names the ord column and uses
        // the planned key. The row id is set before writeMemos needs it, as && evaluates from left
        // to right.
        ok = savepoint.isActive() && store::writeKeyPlan(*table, plan) &&
             (rid = insertRecord(*table, change->columns, plan.key)) &&
             writeMemos(*table, *rid, change->memos) && savepoint.release();
    }
    if (!ok) {
        table->noteFailure();
        return false;
    }
    // The plan reaches the memory only now, so a failed insert leaves the lists and keys as they
    // were.
    store::adoptKeyPlan(*table, plan, index, *rid);
    table->position = recordNumber;
    return true;
}

bool TableEngine::appendBlank() {
    return append({});
}

bool TableEngine::markDeleted() {
    OpenTable* table = d_->current;
    if (!table || !table->hasRecord())
        return false;
    table->resetCursor();
    store::Statement* mark = table->statement("UPDATE main.records SET del = 1 WHERE rid = ?");
    if (!mark || !mark->bindInt(1, table->currentRid()) || !mark->run()) {
        table->noteFailure();
        return false;
    }
    // The record is only marked: it keeps its place and number until pack removes it.
    table->deleted[table->position - 1] = true;
    return true;
}

bool TableEngine::pack() {
    OpenTable* table = d_->current;
    if (!table)
        return false;
    table->resetCursor();
    // Without a marked record the files are not written at all, but the position still moves to
    // the first record, as after a real pack.
    if (!table->deleted.contains(true)) {
        table->position = 1;
        return true;
    }
    bool ok = false;
    {
        Savepoint savepoint(table->db);
        ok = savepoint.isActive();
        // The companion is written only when marked records have memo texts.
        store::Statement* memos =
            table->statement("SELECT 1 FROM memo.memos WHERE rid IN "
                             "(SELECT rid FROM main.records WHERE del = 1) LIMIT 1");
        const bool hasMemos = ok && memos && memos->step() == SQLITE_ROW;
        // The query is reset before the deletions and the release, so that it does not stay open
        // as a pending read on the same connection.
        if (memos)
            memos->reset();
        // The memo texts must go first: their DELETE finds the row ids through the marked records,
        // which the second DELETE removes.
        ok = ok && memos &&
             (!hasMemos || table->db.exec("DELETE FROM memo.memos WHERE rid IN "
                                          "(SELECT rid FROM main.records WHERE del = 1)")) &&
             table->db.exec("DELETE FROM main.records WHERE del = 1") && savepoint.release();
    }
    if (!ok) {
        table->noteFailure();
        return false;
    }
    // Rebuilds the parallel lists without the marked records, keeping the order. Row ids 4, 9, 6
    // with the second one marked become 4, 6. Without order keys keptKeys stays empty, as the
    // table expects.
    QList<qint64> kept, keptKeys;
    kept.reserve(table->count());
    for (int i = 0; i < table->count(); ++i) {
        if (table->deleted.at(i))
            continue;
        kept.append(table->rids.at(i));
        if (table->hasKeys)
            keptKeys.append(table->keys.at(i));
    }
    table->rids = kept;
    table->keys = keptKeys;
    table->deleted = QList<bool>(kept.size(), false);
    table->position = 1;
    return true;
}

QString TableEngine::readMemo(int position) const {
    OpenTable* table = d_->current;
    if (!table || !table->validPosition(position) || table->typeAt(position) != FieldType::Memo ||
        !table->hasRecord())
        return {};
    return table->memoText(table->currentRid(), position);
}

bool TableEngine::appendMemo(int position, const QStringList& texts) {
    OpenTable* table = d_->current;
    if (!table || !table->validPosition(position) || table->typeAt(position) != FieldType::Memo ||
        !table->hasRecord())
        return false;
    // The pieces are joined without a separator; if nothing results, the call succeeds without
    // touching the companion.
    const QString text = texts.join(QString());
    if (text.isEmpty())
        return true;
    table->resetCursor();
    if (!table->addMemo(table->currentRid(), position, text, false)) {
        table->noteFailure();
        return false;
    }
    return true;
}

bool TableEngine::renameField(int position, const QString& newName) {
    OpenTable* table = d_->current;
    if (!table || !table->validPosition(position) || newName.trimmed().isEmpty())
        return false;
    // Renaming a field to its own name succeeds without a write, while a name held by another
    // field is refused, because positions can map a name to one field only.
    const int holder = table->positions.value(newName, 0);
    if (holder == position)
        return true;
    if (holder != 0)
        return false;
    table->resetCursor();
    store::Statement* rename =
        table->statement("UPDATE main.fields SET name = ? WHERE position = ?");
    if (!rename || !rename->bindText(1, newName) || !rename->bindInt(2, position) ||
        !rename->run()) {
        table->noteFailure();
        return false;
    }
    // The old name is taken out of the map while the field list still holds it; after the next
    // line it could no longer be looked up there.
    table->positions.remove(table->fields.at(position - 1).name);
    table->fields[position - 1].name = newName;
    table->positions.insert(newName, position);
    return true;
}

bool TableEngine::beginStep() {
    OpenTable* table = d_->current;
    // One step can be open at a time in the whole engine, not one for each table.
    if (!table || d_->stepTable)
        return false;
    table->resetCursor();
    if (!table->db.exec("BEGIN"))
        return false;
    // The copy is taken before any change of the step, so a rollback can bring lists, fields and
    // position back to what the file then holds.
    table->saveSnapshot();
    table->stepOpen = true;
    table->stepBroken = false;
    d_->stepTable = table;
    return true;
}

bool TableEngine::commitStep() {
    OpenTable* table = d_->stepTable;
    if (!table)
        return false;
    d_->stepTable = nullptr;
    table->stepOpen = false;
    table->resetCursor();
    if (table->stepBroken)
        return false; // already rolled back, memory restored
    // A COMMIT can fail after its commit point (a sync of the journal once it is finalized, of
    // the folder once the master journal is gone): the step is then on the disk although SQLite
    // reports an error, and the connection keeps failing. A count in the table file's header,
    // raised in the step, tells a fresh connection which of the two happened.
    const qint64 count =
        (table->db.queryText("PRAGMA main.user_version").toLongLong() + 1) & 0x7fffffff;
    // The mask keeps the count in the positive range of the 32-bit header field: after 2147483647
    // comes 0. It therefore never equals the -1 that reopen returns on failure.
    if (table->db.exec("PRAGMA main.user_version=" + QByteArray::number(count)) &&
        table->db.exec("COMMIT")) {
        table->dropSnapshot();
        return true;
    }
    // A transaction still open means that nothing was committed, so it can be rolled back plainly,
    // and the raised count goes with it.
    if (table->db.inTransaction()) {
        table->db.exec("ROLLBACK");
        table->restoreSnapshot();
        return false;
    }
    // The position and the alias are copied first: restoreSnapshot overwrites the position, and
    // reopen destroys the table.
    const int after = table->position;
    const QString alias = table->alias;
    table->restoreSnapshot();
    const int before = table->position;
    // If the count in the reopened file is the one raised in this step, the commit did reach the
    // disk and the step counts as done, with the position it ended at. With 7 before the step, 8
    // means done and 7 means undone.
    if (d_->reopen(table, after) == count)
        return true;
    // The step is not on the disk, so the position from before it is put back, limited to the
    // records now there. The table is looked up again by alias because the old pointer is dead,
    // and it may not have opened.
    if (OpenTable* fresh = d_->find(alias))
        fresh->position = std::clamp(before, 0, fresh->count() + 1);
    return false;
}

void TableEngine::rollbackStep() {
    OpenTable* table = d_->stepTable;
    if (!table)
        return;
    d_->stepTable = nullptr;
    table->stepOpen = false;
    table->resetCursor();
    // The transaction has already ended and the memory was restored when the failure was noted, so
    // nothing is left to undo.
    if (table->stepBroken)
        return;
    if (table->db.inTransaction())
        table->db.exec("ROLLBACK");
    table->restoreSnapshot();
}

// Remembers the alias, not the table, so a table that was closed in the meantime is noticed in the
// destructor and the current table is then left alone.
CurrentTableKeeper::CurrentTableKeeper(TableEngine& engine)
    : engine_(engine), alias_(engine.currentAlias()) {}

CurrentTableKeeper::~CurrentTableKeeper() {
    // An open table always becomes current.
    if (!alias_.isEmpty() && engine_.isOpen(alias_))
        std::ignore = engine_.setCurrent(alias_);
}

} // namespace vt
