#include "platform/codec.h"
#include "platform/dates.h"
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_table.h"
#include "store/stored_order.h"
#include "store/table_file.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <variant>
#include <vector>

namespace vt {

using store::Connection;
using store::OpenTable;
using store::Statement;

namespace {

// A record of an open table as the scan statement holds it (column 0 rid, 1 del, k+1 field k).
class RowView : public RecordView {
public:
    RowView(OpenTable& table, sqlite3_stmt* row) : table_(table), row_(row) {}

    qint64 rid() const { return sqlite3_column_int64(row_, 0); }
    bool isDeleted() const { return sqlite3_column_int64(row_, 1) != 0; }

    QVariant value(int position) const override {
        if (!table_.validPosition(position))
            return {};
        const FieldType type = table_.typeAt(position);
        if (type == FieldType::Memo)
            return memo(position);
        return store::decodeColumn(row_, position + 1, type);
    }
    QVariant value(const QString& fieldName) const override {
        return value(table_.positions.value(fieldName, 0));
    }
    QString memo(int position) const override {
        if (!table_.validPosition(position) || table_.typeAt(position) != FieldType::Memo)
            return {};
        return table_.memoText(rid(), position);
    }

private:
    OpenTable& table_;
    sqlite3_stmt* row_;
};

QByteArray scanSql(const OpenTable& table, const QByteArray& where = {}) {
    return "SELECT rid, del, " + store::columnList(int(table.fields.size())) +
           " FROM main.records " + where + " ORDER BY rid";
}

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

// Writes records into a new pair in the order given, copying the chosen fields unchanged.
class RecordCopier {
public:
    RecordCopier(OpenTable& source, Connection& target, const QList<int>& positions)
        : source_(source), target_(target), positions_(positions) {
        QByteArray marks;
        for (int i = 0; i < positions.size(); ++i) {
            const bool memo = source.typeAt(positions.at(i)) == FieldType::Memo;
            (memo ? memoTargets_ : plainTargets_).append(i + 1);
            if (!memo)
                marks += marks.isEmpty() ? "?" : ", ?";
        }
        QByteArray names;
        for (int target : plainTargets_)
            names += (names.isEmpty() ? "c" : ", c") + QByteArray::number(target);
        insert_ = plainTargets_.isEmpty()
                      ? Statement(target.get(), "INSERT INTO main.records(del) VALUES(0)")
                      : Statement(target.get(),
                                  "INSERT INTO main.records(" + names + ") VALUES(" + marks + ")");
        memo_ = Statement(target.get(), "INSERT INTO memo.memos(rid, position, body) "
                                        "VALUES(?, ?, ?)");
    }

    bool isValid() const { return insert_.isValid() && memo_.isValid(); }

    bool copy(sqlite3_stmt* row, qint64 sourceRid) {
        int index = 1;
        for (int target : plainTargets_) {
            const int column = positions_.at(target - 1) + 1;
            if (sqlite3_bind_value(insert_.get(), index++, sqlite3_column_value(row, column)) !=
                SQLITE_OK)
                return false;
        }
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

private:
    OpenTable& source_;
    Connection& target_;
    QList<int> positions_;
    QList<int> plainTargets_, memoTargets_;
    Statement insert_, memo_;
};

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

KeyPart keyPart(const RowView& row, int position, FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return toGbk(row.value(position).toString());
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
                               const QStringList& fieldNames) {
    OpenTable* source = d_->current;
    if (!source || !usableTarget(*source, kvrPath))
        return false;
    const QList<int> positions = positionsOf(*source, fieldNames);
    if (positions.isEmpty())
        return false;
    source->resetCursor();
    return store::buildPair(kvrPath, fieldsAt(*source, positions), [&](Connection& target) {
        RecordCopier copier(*source, target, positions);
        store::OrderedScan scan(*source);
        if (!copier.isValid() || !scan.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row());
            if ((!condition || condition(row)) && !copier.copy(scan.row(), row.rid()))
                return false;
        }
        return rc == SQLITE_DONE;
    });
}

bool TableEngine::copyMatchingInto(const QStringList& kvrPaths, const RecordChooser& choose,
                                   const QStringList& fieldNames) {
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
    source->resetCursor();
    const FieldList fields = fieldsAt(*source, positions);

    // Every target is built inside the build of the one before, so that the one scan fills them
    // all while each is open.
    std::vector<RecordCopier*> copiers;
    const std::function<bool(int)> build = [&](int target) -> bool {
        if (target < kvrPaths.size())
            return store::buildPair(kvrPaths.at(target), fields, [&](Connection& connection) {
                RecordCopier copier(*source, connection, positions);
                copiers.push_back(&copier);
                const bool filled = copier.isValid() && build(target + 1);
                copiers.pop_back();
                return filled;
            }, store::BuildUse::Scratch);
        store::OrderedScan scan(*source);
        if (!scan.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row());
            const int chosen = choose(row);
            if (chosen >= 0 && chosen < int(copiers.size()) &&
                !copiers[size_t(chosen)]->copy(scan.row(), row.rid()))
                return false;
        }
        return rc == SQLITE_DONE;
    };
    if (build(0))
        return true;
    for (const QString& path : kvrPaths)
        removePair(path);
    return false;
}

bool TableEngine::replaceWithCurrentRecord(const QString& targetKvr, const QString& workKvr) {
    OpenTable* source = d_->current;
    if (!source || !source->hasRecord() || !usableTarget(*source, targetKvr) ||
        !usableTarget(*source, workKvr))
        return false;
    const QList<int> positions = positionsOf(*source, {});
    const qint64 rid = source->currentRid();
    source->resetCursor();
    // The work pair needs no mark of its own that it is complete: its files are on the disk
    // before the replacement's intent names it, and nothing opens it under its own name.
    const bool built = store::buildPair(
        workKvr, fieldsAt(*source, positions),
        [&](Connection& target) {
            RecordCopier copier(*source, target, positions);
            Statement scan(source->db.get(), scanSql(*source, "WHERE rid = ?1"));
            if (!copier.isValid() || !scan.isValid() || !scan.bindInt(1, rid))
                return false;
            if (scan.step() != SQLITE_ROW)
                return false;
            const RowView row(*source, scan.get());
            return copier.copy(scan.get(), row.rid());
        },
        store::BuildUse::SwapSource);
    if (built && replacePair(targetKvr, workKvr))
        return true;
    removePair(workKvr);
    return false;
}

bool TableEngine::sortTo(const QString& kvrPath, const QStringList& keyFields,
                         const QStringList& fieldNames) {
    OpenTable* source = d_->current;
    if (!source || keyFields.isEmpty() || !usableTarget(*source, kvrPath))
        return false;
    const QList<int> keys = positionsOf(*source, keyFields);
    const QList<int> positions = positionsOf(*source, fieldNames);
    if (keys.isEmpty() || positions.isEmpty())
        return false;
    source->resetCursor();

    struct Entry {
        qint64 rid;
        std::vector<KeyPart> key;
    };
    std::vector<Entry> entries;
    entries.reserve(source->count());
    {
        store::OrderedScan scan(*source);
        if (!scan.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row());
            Entry entry{row.rid(), {}};
            entry.key.reserve(keys.size());
            for (int key : keys)
                entry.key.push_back(keyPart(row, key, source->typeAt(key)));
            entries.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE)
            return false;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });

    return store::buildPair(kvrPath, fieldsAt(*source, positions), [&](Connection& target) {
        RecordCopier copier(*source, target, positions);
        Statement lookup(source->db.get(), scanSql(*source, "WHERE rid = ?"));
        if (!copier.isValid() || !lookup.isValid())
            return false;
        for (const Entry& entry : entries) {
            lookup.reset();
            if (!lookup.bindInt(1, entry.rid) || lookup.step() != SQLITE_ROW ||
                !copier.copy(lookup.get(), entry.rid))
                return false;
        }
        return true;
    });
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
        while (ok && (rc = scan.step()) == SQLITE_ROW) {
            const RowView row(*source, scan.row());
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
                ok = insert.bindInt(index, key);
                addedKeys.append(key);
            }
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
