#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/gbk_encoder.h"
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_identity.h"
#include "store/record_table.h"
#include "store/select_copy.h"
#include "store/stored_order.h"
#include "store/table_file.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <functional>
#include <variant>
#include <vector>

namespace vt {

using store::Connection;
using store::OpenTable;
using store::Statement;

namespace {

// Which fields a scan selects and which fields a condition may read.
struct ScanPlan {
    QByteArray columns;     // the select list after rid and del
    QList<int> columnOf;    // by field position (0 unused): its column in the row, 0 = not selected
    QList<bool> readable;   // by field position: may be read (memos are read by row id)
    int identityColumn = 0; // the column of the record's identity in the row, 0 = not selected
};

// Every field selected and readable.
ScanPlan fullPlan(const OpenTable& table) {
    const int count = int(table.fields.size());
    ScanPlan plan{store::columnList(count), QList<int>(count + 1, 0), QList<bool>(count + 1, true)};
    for (int position = 1; position <= count; ++position)
        plan.columnOf[position] = position + 1;
    return plan;
}

// Only `positions` readable, their plain fields selected (in the order first named).
ScanPlan planFor(const OpenTable& table, const QList<int>& positions) {
    const int count = int(table.fields.size());
    ScanPlan plan{{}, QList<int>(count + 1, 0), QList<bool>(count + 1, false)};
    int column = 2;
    for (int position : positions) {
        if (plan.readable.at(position))
            continue;
        plan.readable[position] = true;
        if (table.typeAt(position) == FieldType::Memo)
            continue;
        plan.columns += (plan.columns.isEmpty() ? "c" : ", c") + QByteArray::number(position);
        plan.columnOf[position] = column++;
    }
    return plan;
}

// The plan selects the records' identities too, after the fields.
void selectIdentity(ScanPlan& plan) {
    const int selected = plan.columns.isEmpty() ? 0 : int(plan.columns.count(',')) + 1;
    plan.columns += (plan.columns.isEmpty() ? "" : ", ") + QByteArray(store::kIdentityColumn);
    plan.identityColumn = 2 + selected;
}

// The plan of a copy of `copied` whose condition reads `conditionFields` (left out: any field;
// no condition reads nothing); nullopt when a named field is unknown.
std::optional<ScanPlan> copyPlan(const OpenTable& table, const QList<int>& copied,
                                 bool hasCondition,
                                 const std::optional<QStringList>& conditionFields) {
    if (!hasCondition)
        return planFor(table, copied);
    if (!conditionFields)
        return fullPlan(table);
    QList<int> positions = copied;
    for (const QString& name : *conditionFields) {
        const int position = table.positions.value(name, 0);
        if (position == 0)
            return std::nullopt;
        positions.append(position);
    }
    return planFor(table, positions);
}

// A record of an open table as the scan statement holds it (column 0 rid, 1 del, the fields as
// the plan selects them). A field the plan leaves out reads as an invalid value and marks the
// view as misread, so that the copy asking for it fails instead of working on a wrong value.
class RowView : public RecordView {
public:
    RowView(OpenTable& table, sqlite3_stmt* row, const ScanPlan& plan)
        : table_(table), row_(row), plan_(plan) {}

    qint64 rid() const { return sqlite3_column_int64(row_, 0); }
    bool isDeleted() const { return sqlite3_column_int64(row_, 1) != 0; }
    bool misread() const { return misread_; }

    QVariant value(int position) const override {
        if (!table_.validPosition(position) || !readable(position))
            return {};
        const FieldType type = table_.typeAt(position);
        if (type == FieldType::Memo)
            return memo(position);
        return store::decodeColumn(row_, plan_.columnOf.at(position), type);
    }
    QVariant value(const QString& fieldName) const override {
        return value(table_.positions.value(fieldName, 0));
    }
    QString memo(int position) const override {
        if (!table_.validPosition(position) || table_.typeAt(position) != FieldType::Memo ||
            !readable(position))
            return {};
        return table_.memoText(rid(), position);
    }

private:
    bool readable(int position) const {
        if (plan_.readable.at(position))
            return true;
        if (!misread_)
            qWarning("a copy's condition read the field %s it did not declare",
                     qUtf8Printable(table_.fields.at(position - 1).name));
        misread_ = true;
        return false;
    }

    OpenTable& table_;
    sqlite3_stmt* row_;
    const ScanPlan& plan_;
    mutable bool misread_ = false;
};

// Positions of `names` in the table (all fields for none); empty when a name is unknown.
QList<int> positionsOf(const OpenTable& table, const QStringList& names) {
    QList<int> positions;
    if (names.isEmpty()) {
        for (int i = 1; i <= table.fields.size(); ++i)
            positions.append(i);
        return positions;
    }
    for (const QString& name : names) {
        const int position = table.positions.value(name, 0);
        if (position == 0 || positions.contains(position))
            return {};
        positions.append(position);
    }
    return positions;
}

// The row columns of the copied fields that are not memos, in the order they are copied, then
// the identity's when the plan selects it.
QList<int> plainColumns(const OpenTable& table, const QList<int>& positions, const ScanPlan& plan) {
    QList<int> columns;
    for (int position : positions) {
        if (table.typeAt(position) != FieldType::Memo)
            columns.append(plan.columnOf.at(position));
    }
    if (plan.identityColumn != 0)
        columns.append(plan.identityColumn);
    return columns;
}

// The values of `columns` of a row, kept in one byte string while sortTo sorts: per value a type
// byte, then 8 bytes for a number or a 4-byte length and the bytes for a text or byte string.
QByteArray packColumns(sqlite3_stmt* row, const QList<int>& columns) {
    QByteArray packed;
    for (int column : columns) {
        const int type = sqlite3_column_type(row, column);
        packed += char(type);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, column);
            packed.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type == SQLITE_FLOAT) {
            const double value = sqlite3_column_double(row, column);
            packed.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* bytes = type == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_column_text(row, column))
                                    : sqlite3_column_blob(row, column);
            const qint32 size = sqlite3_column_bytes(row, column);
            packed.append(reinterpret_cast<const char*>(&size), sizeof size);
            packed.append(static_cast<const char*>(bytes), size);
        }
    }
    return packed;
}

// Binds the values packColumns kept to parameters 1, 2, … of `statement`.
bool bindPacked(sqlite3_stmt* statement, const QByteArray& packed) {
    const char* at = packed.constData();
    const char* const end = at + packed.size();
    for (int index = 1; at < end; ++index) {
        const int type = *at++;
        int rc = SQLITE_OK;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            sqlite3_int64 integer = 0;
            double real = 0;
            if (type == SQLITE_INTEGER)
                std::memcpy(&integer, at, sizeof integer);
            else
                std::memcpy(&real, at, sizeof real);
            at += 8;
            rc = type == SQLITE_INTEGER ? sqlite3_bind_int64(statement, index, integer)
                                        : sqlite3_bind_double(statement, index, real);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            qint32 size = 0;
            std::memcpy(&size, at, sizeof size);
            at += sizeof size;
            rc = type == SQLITE_TEXT
                     ? sqlite3_bind_text(statement, index, at, size, SQLITE_TRANSIENT)
                     : sqlite3_bind_blob(statement, index, at, size, SQLITE_TRANSIENT);
            at += size;
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Writes records into a new pair in the order given, copying the chosen fields unchanged (and
// the identities, when the plan selects them).
class RecordCopier {
public:
    RecordCopier(OpenTable& source, Connection& target, const QList<int>& positions,
                 const ScanPlan& plan)
        : source_(source), target_(target), positions_(positions),
          columns_(plainColumns(source, positions, plan)) {
        QByteArray names, marks;
        for (int i = 0; i < positions.size(); ++i) {
            if (source.typeAt(positions.at(i)) == FieldType::Memo) {
                memoTargets_.append(i + 1);
                continue;
            }
            names += (names.isEmpty() ? "c" : ", c") + QByteArray::number(i + 1);
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        // Without the column (its addition failed) the insert does not prepare: not valid.
        if (plan.identityColumn != 0) {
            store::addIdentityColumn(target);
            names += (names.isEmpty() ? "" : ", ") + QByteArray(store::kIdentityColumn);
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        insert_ = names.isEmpty()
                      ? Statement(target.get(), "INSERT INTO main.records(del) VALUES(0)")
                      : Statement(target.get(),
                                  "INSERT INTO main.records(" + names + ") VALUES(" + marks + ")");
        memo_ = Statement(target.get(), "INSERT INTO memo.memos(rid, position, body) "
                                        "VALUES(?, ?, ?)");
    }

    bool isValid() const { return insert_.isValid() && memo_.isValid(); }

    // Copies the record the scan statement `row` stands on.
    bool copy(sqlite3_stmt* row, qint64 sourceRid) {
        int index = 1;
        for (int column : columns_) {
            if (sqlite3_bind_value(insert_.get(), index++, sqlite3_column_value(row, column)) !=
                SQLITE_OK)
                return false;
        }
        return insertWithMemos(sourceRid);
    }
    // Copies a record whose plain fields packColumns kept.
    bool copyPacked(const QByteArray& packed, qint64 sourceRid) {
        return bindPacked(insert_.get(), packed) && insertWithMemos(sourceRid);
    }

private:
    bool insertWithMemos(qint64 sourceRid) {
        if (!insert_.run())
            return false;
        const qint64 rid = sqlite3_last_insert_rowid(target_.get());
        for (int target : memoTargets_) {
            const QString text = source_.memoText(sourceRid, positions_.at(target - 1));
            if (text.isEmpty())
                continue;
            if (!memo_.bindInt(1, rid) || !memo_.bindInt(2, target) || !memo_.bindText(3, text) ||
                !memo_.run())
                return false;
        }
        return true;
    }

    OpenTable& source_;
    Connection& target_;
    QList<int> positions_;
    QList<int> columns_; // row columns of the plain fields, in target order
    QList<int> memoTargets_;
    Statement insert_, memo_;
};

store::BuildUse buildUse(CopyUse use) {
    return use == CopyUse::Scratch ? store::BuildUse::Scratch : store::BuildUse::Table;
}

FieldList fieldsAt(const OpenTable& table, const QList<int>& positions) {
    FieldList fields;
    for (int position : positions)
        fields.append(table.fields.at(position - 1));
    return fields;
}

bool usableTarget(const OpenTable& source, const QString& kvrPath) {
    return !kvrPath.isEmpty() && !store::pairOpenInProcess(kvrPath) &&
           store::absolutePath(kvrPath) != source.path;
}

// One part of a sort key: bytes for texts (GB18030) and byte strings, a number otherwise.
using KeyPart = std::variant<QByteArray, double>;

KeyPart keyPart(const RowView& row, int position, FieldType type, GbkEncoder& gbk) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QByteArray bytes;
        gbk.append(bytes, row.value(position).toString());
        return bytes;
    }
    case FieldType::Bytes:
        return row.value(position).toByteArray();
    case FieldType::DateTime:
        return double(store::encodeDateTime(row.value(position).toDateTime()));
    case FieldType::Int16:
    case FieldType::Float:
    case FieldType::Double:
        return row.value(position).toDouble();
    }
    return 0.0;
}

bool keyLess(const std::vector<KeyPart>& a, const std::vector<KeyPart>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (const auto* bytes = std::get_if<QByteArray>(&a[i])) {
            const int order = bytes->compare(std::get<QByteArray>(b[i]));
            if (order != 0)
                return order < 0;
        } else {
            const double x = std::get<double>(a[i]);
            const double y = std::get<double>(b[i]);
            if (x != y)
                return x < y;
        }
    }
    return false;
}

// The value of a source field made fit for a target field of the same name.
std::optional<store::StoredValue> convertForTarget(const FieldDef& target, const QVariant& value) {
    const auto stored = store::encodeValue(target, value);
    return stored ? stored : std::optional(store::StoredValue{}); // what does not fit stays empty
}

} // namespace

bool TableEngine::copyMatching(const QString& kvrPath, const RecordCondition& condition,
                               const QStringList& fieldNames, const CopyOptions& options) {
    OpenTable* source = d_->current;
    if (!source || !usableTarget(*source, kvrPath))
        return false;
    const QList<int> positions = positionsOf(*source, fieldNames);
    if (positions.isEmpty())
        return false;
    if (const std::optional<bool> copied =
            store::copyBySelect(*source, kvrPath, positions,
                                {condition, options.conditionFields, {}}, buildUse(options.use)))
        return *copied;
    std::optional<ScanPlan> plan =
        copyPlan(*source, positions, bool(condition), options.conditionFields);
    if (!plan)
        return false;
    if (store::copiesIdentities(*source, positions))
        selectIdentity(*plan);
    source->resetCursor();
    return store::buildPair(
        kvrPath, fieldsAt(*source, positions),
        [&](Connection& target) {
            RecordCopier copier(*source, target, positions, *plan);
            store::OrderedScan scan(*source, plan->columns);
            if (!copier.isValid() || !scan.isValid())
                return false;
            int rc = SQLITE_ROW;
            while ((rc = scan.step()) == SQLITE_ROW) {
                const RowView row(*source, scan.row(), *plan);
                const bool keep = !condition || condition(row);
                if (row.misread() || (keep && !copier.copy(scan.row(), row.rid())))
                    return false;
            }
            return rc == SQLITE_DONE;
        },
        buildUse(options.use));
}

bool TableEngine::copyMatchingInto(const QStringList& kvrPaths, const RecordChooser& choose,
                                   const QStringList& fieldNames,
                                   const std::optional<QStringList>& chooserFields) {
    OpenTable* source = d_->current;
    if (!source || kvrPaths.isEmpty() || !choose ||
        QSet<QString>(kvrPaths.begin(), kvrPaths.end()).size() != kvrPaths.size())
        return false;
    for (const QString& path : kvrPaths) {
        if (!usableTarget(*source, path))
            return false;
    }
    const QList<int> positions = positionsOf(*source, fieldNames);
    if (positions.isEmpty())
        return false;
    std::optional<ScanPlan> plan = copyPlan(*source, positions, true, chooserFields);
    if (!plan)
        return false;
    if (store::copiesIdentities(*source, positions))
        selectIdentity(*plan);
    source->resetCursor();
    const FieldList fields = fieldsAt(*source, positions);

    // Every target is built inside the build of the one before, so that the one scan fills them
    // all while each is open.
    std::vector<RecordCopier*> copiers;
    const std::function<bool(int)> build = [&](int target) -> bool {
        if (target < kvrPaths.size())
            return store::buildPair(
                kvrPaths.at(target), fields,
                [&](Connection& connection) {
                    RecordCopier copier(*source, connection, positions, *plan);
                    copiers.push_back(&copier);
                    const bool filled = copier.isValid() && build(target + 1);
                    copiers.pop_back();
                    return filled;
                },
                store::BuildUse::Scratch);
        store::OrderedScan scan(*source, plan->columns);
        if (!scan.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row(), *plan);
            const int chosen = choose(row);
            if (row.misread())
                return false;
            if (chosen >= 0 && chosen < int(copiers.size()) &&
                !copiers[size_t(chosen)]->copy(scan.row(), row.rid()))
                return false;
        }
        return rc == SQLITE_DONE;
    };
    if (build(0))
        return true;
    // None of the lists is left behind, as far as the disk lets it go.
    for (const QString& path : kvrPaths)
        std::ignore = removePair(path);
    return false;
}

bool TableEngine::replaceWithCurrentRecord(const QString& targetKvr, const QString& workKvr,
                                           const QString& note) {
    OpenTable* source = d_->current;
    if (!source || !source->hasRecord() || !usableTarget(*source, targetKvr) ||
        !usableTarget(*source, workKvr))
        return false;
    // A replacement of the target that stopped halfway is finished first: its work pair must
    // not be built over before it has been moved in.
    if (!finishPendingReplace(targetKvr))
        return false;
    const QList<int> positions = positionsOf(*source, {});
    ScanPlan plan = fullPlan(*source);
    if (store::copiesIdentities(*source, positions))
        selectIdentity(plan);
    const qint64 rid = source->currentRid();
    source->resetCursor();
    // The work pair needs no mark of its own that it is complete: its files are on the disk
    // before the replacement's intent names it, and nothing opens it under its own name.
    const bool built = store::buildPair(
        workKvr, fieldsAt(*source, positions),
        [&](Connection& target) {
            RecordCopier copier(*source, target, positions, plan);
            Statement scan(source->db.get(), "SELECT rid, del, " + plan.columns +
                                                 " FROM main.records WHERE rid = ?1");
            if (!copier.isValid() || !scan.isValid() || !scan.bindInt(1, rid))
                return false;
            if (scan.step() != SQLITE_ROW || !copier.copy(scan.get(), rid))
                return false;
            if (note.isEmpty())
                return true;
            Statement keep(target.get(), "INSERT INTO main.meta VALUES('note', ?1)");
            return keep.bindText(1, note) && keep.run();
        },
        store::BuildUse::SwapSource);
    if (built && replacePair(targetKvr, workKvr))
        return true;
    // Once the replacement's intent is on the disk the new table is decided: what is left of
    // the work pair is moved in by the target's next open, and must stay until then.
    if (built && replacementPending(targetKvr))
        return true;
    std::ignore = removePair(workKvr);
    return false;
}

QString TableEngine::tableNote() const {
    OpenTable* table = d_->current;
    if (!table)
        return {};
    Statement read(table->db.get(), "SELECT value FROM main.meta WHERE key = 'note'");
    return read.step() == SQLITE_ROW ? read.textAt(0) : QString();
}

bool TableEngine::sortTo(const QString& kvrPath, const QStringList& keyFields,
                         const QStringList& fieldNames, CopyUse use) {
    OpenTable* source = d_->current;
    if (!source || keyFields.isEmpty() || !usableTarget(*source, kvrPath))
        return false;
    const QList<int> keys = positionsOf(*source, keyFields);
    const QList<int> positions = positionsOf(*source, fieldNames);
    if (keys.isEmpty() || positions.isEmpty())
        return false;
    if (const std::optional<bool> copied = store::copyBySelect(
            *source, kvrPath, positions, {{}, std::nullopt, keys}, buildUse(use)))
        return *copied;
    source->resetCursor();

    // One pass reads the keys and the copied fields (memos later, by row id), kept packed while
    // the records are sorted.
    ScanPlan plan = planFor(*source, keys + positions);
    if (store::copiesIdentities(*source, positions))
        selectIdentity(plan);
    const QList<int> copied = plainColumns(*source, positions, plan);
    struct Entry {
        qint64 rid;
        std::vector<KeyPart> key;
        QByteArray values;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(source->count()));
    {
        store::OrderedScan scan(*source, plan.columns);
        GbkEncoder gbk;
        if (!scan.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row(), plan);
            Entry entry{row.rid(), {}, packColumns(scan.row(), copied)};
            entry.key.reserve(size_t(keys.size()));
            for (int key : keys)
                entry.key.push_back(keyPart(row, key, source->typeAt(key), gbk));
            entries.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE)
            return false;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });

    return store::buildPair(
        kvrPath, fieldsAt(*source, positions),
        [&](Connection& target) {
            RecordCopier copier(*source, target, positions, plan);
            if (!copier.isValid())
                return false;
            for (const Entry& entry : entries) {
                if (!copier.copyPacked(entry.values, entry.rid))
                    return false;
            }
            return true;
        },
        buildUse(use));
}

bool TableEngine::appendAllFrom(const QString& alias) {
    OpenTable* target = d_->current;
    OpenTable* source = d_->find(alias);
    if (!target || !source || source == target)
        return false;
    source->resetCursor();
    target->resetCursor();

    // Target field position -> source field position, for the fields both have.
    QList<std::pair<int, int>> plain, memos;
    for (int t = 1; t <= target->fields.size(); ++t) {
        const int s = source->positions.value(target->fields.at(t - 1).name, 0);
        if (s != 0)
            (target->typeAt(t) == FieldType::Memo ? memos : plain).append({t, s});
    }
    QByteArray names, marks;
    for (const auto& [t, s] : plain) {
        names += (names.isEmpty() ? "c" : ", c") + QByteArray::number(t);
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    // A target whose records carry an order key gives each new record the next key.
    qint64 key = target->hasKeys && target->count() > 0 ? target->keys.last() : 0;
    if (target->hasKeys) {
        if (key > (qint64(1) << 61))
            return false; // never in practice: keys grow by 2^20 a record
        names += names.isEmpty() ? "ord" : ", ord";
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    // The records are new ones in the target: a target with identities gives each its own.
    if (target->hasIdentities) {
        names += (names.isEmpty() ? "" : ", ") + QByteArray(store::kIdentityColumn);
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    const QByteArray insertSql =
        names.isEmpty() ? QByteArray("INSERT INTO main.records(del) VALUES(0)")
                        : "INSERT INTO main.records(" + names + ") VALUES(" + marks + ")";

    QList<qint64> added, addedKeys;
    bool ok = false;
    {
        store::Savepoint savepoint(target->db);
        Statement insert(target->db.get(), insertSql);
        store::OrderedScan scan(*source);
        ok = savepoint.isActive() && insert.isValid() && scan.isValid();
        int rc = SQLITE_ROW;
        const ScanPlan plan = fullPlan(*source);
        while (ok && (rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row(), plan);
            int index = 1;
            for (const auto& [t, s] : plain) {
                const FieldDef& to = target->fields.at(t - 1);
                const FieldDef& from = source->fields.at(s - 1);
                const bool sameForm =
                    to.type == from.type &&
                    ((to.type != FieldType::Text && to.type != FieldType::Bytes) ||
                     to.width >= from.width);
                if (sameForm) {
                    ok = sqlite3_bind_value(insert.get(), index++,
                                            sqlite3_column_value(scan.row(), s + 1)) == SQLITE_OK;
                } else {
                    const auto stored = convertForTarget(to, row.value(s));
                    ok = store::bindValue(insert.get(), index++, *stored);
                }
                if (!ok)
                    break;
            }
            if (ok && target->hasKeys) {
                key += store::kKeyStep;
                ok = insert.bindInt(index++, key);
                addedKeys.append(key);
            }
            if (ok && target->hasIdentities)
                ok = insert.bindInt(index, store::newIdentity());
            ok = ok && insert.run();
            const qint64 rid = sqlite3_last_insert_rowid(target->db.get());
            for (const auto& [t, s] : memos) {
                if (!ok)
                    break;
                ok = target->addMemo(rid, t, row.value(s).toString(), false);
            }
            if (ok)
                added.append(rid);
        }
        ok = ok && rc == SQLITE_DONE && savepoint.release();
    }
    if (!ok) {
        target->noteFailure();
        return false;
    }
    const bool wasAtEnd = target->position > target->count();
    target->rids.append(added);
    if (target->hasKeys)
        target->keys.append(addedKeys);
    target->deleted.append(QList<bool>(added.size(), false));
    if (wasAtEnd)
        target->position = target->count() + 1;
    return true;
}

} // namespace vt
