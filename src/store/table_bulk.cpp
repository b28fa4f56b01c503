// The engine's change of many records at once (TableEngine::modifyAll).
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_table.h"

#include <algorithm>

namespace vt {

using store::OpenTable;
using store::Savepoint;
using store::StoredValue;

namespace {

// Records per statement: small enough for the progress to move, large enough that the statements
// cost nothing next to the rows they write.
constexpr int kChunk = 8192;

// The statements of one modifyAll. Parameters: ?1 and ?2 the range of record ids, then the values
// of the conditions, then the values written; the count statement uses only the first two groups.
struct BulkChange {
    QByteArray update;
    QByteArray count;              // empty when every record changes
    QList<StoredValue> parameters; // from ?3 on
    int unconditional = 0;         // fields written into every record

    QByteArray add(const StoredValue& value) {
        parameters.append(value);
        return '?' + QByteArray::number(parameters.size() + 2);
    }
};

// The SQL of a condition, its values added to `change`.
std::optional<QByteArray> condition(const OpenTable& table, const FieldMatch& where,
                                    BulkChange& change) {
    if (!table.validPosition(where.position))
        return std::nullopt;
    const QByteArray column = 'c' + QByteArray::number(where.position);
    StoredValue match;
    switch (table.typeAt(where.position)) {
    case FieldType::Text:
        if (!where.value.canConvert<QString>())
            return std::nullopt;
        match.kind = StoredValue::Kind::Text;
        match.bytes = where.value.toString().toUtf8(); // uncut: a longer text matches nothing
        return "coalesce(" + column + ", '') = " + change.add(match);
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Int16: {
        bool ok = false;
        const double number = where.value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        match.kind = StoredValue::Kind::Real;
        match.real =
            table.typeAt(where.position) == FieldType::Float ? double(float(number)) : number;
        StoredValue tolerance;
        tolerance.kind = StoredValue::Kind::Real;
        tolerance.real = where.tolerance;
        const QByteArray value = change.add(match);
        return "abs(coalesce(" + column + ", 0) - " + value + ") <= " + change.add(tolerance);
    }
    default:
        return std::nullopt;
    }
}

std::optional<BulkChange> prepare(const OpenTable& table, const QList<FieldChange>& changes) {
    if (changes.isEmpty())
        return std::nullopt;
    BulkChange change;
    QList<QByteArray> conditions;
    for (const FieldChange& field : changes) {
        if (!field.where) {
            conditions.append(QByteArray());
            continue;
        }
        const std::optional<QByteArray> sql = condition(table, *field.where, change);
        if (!sql)
            return std::nullopt;
        conditions.append('(' + *sql + ')');
    }
    QByteArray sets;
    QByteArrayList any;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const FieldChange& field = changes.at(i);
        if (!table.validPosition(field.position) || table.typeAt(field.position) == FieldType::Memo)
            return std::nullopt;
        const auto stored = store::encodeValue(table.fields.at(field.position - 1), field.value);
        if (!stored)
            return std::nullopt;
        const QByteArray column = 'c' + QByteArray::number(field.position);
        const QByteArray value = change.add(*stored);
        sets += (i ? ", " : "") + column + " = ";
        if (conditions.at(i).isEmpty()) {
            sets += value;
            ++change.unconditional;
        } else {
            sets += "CASE WHEN " + conditions.at(i) + " THEN " + value + " ELSE " + column + " END";
            any.append(conditions.at(i));
        }
    }
    const QByteArray range = " WHERE rid >= ?1 AND rid <= ?2";
    change.update = "UPDATE main.records SET " + sets + range;
    if (change.unconditional == 0)
        change.update += " AND (" + any.join(" OR ") + ')';
    if (!any.isEmpty())
        change.count = "SELECT total(" + any.join(") + total(") + ") FROM main.records" + range;
    return change;
}

bool bindAll(store::Statement* statement, const BulkChange& change, qint64 from, qint64 to) {
    statement->reset();
    if (!statement->bindInt(1, from) || !statement->bindInt(2, to))
        return false;
    const int used = sqlite3_bind_parameter_count(statement->get());
    for (int index = 3; index <= used; ++index) {
        if (!store::bindValue(statement->get(), index, change.parameters.at(index - 3)))
            return false;
    }
    return true;
}

// One chunk: the values it will write counted, then written. -1 on failure.
int runChunk(OpenTable& table, const BulkChange& change, qint64 from, qint64 to) {
    qint64 conditional = 0;
    if (!change.count.isEmpty()) {
        store::Statement* count = table.statement(change.count);
        if (!count || !bindAll(count, change, from, to) || count->step() != SQLITE_ROW)
            return -1;
        conditional = qint64(sqlite3_column_double(count->get(), 0));
        count->reset();
    }
    store::Statement* update = table.statement(change.update);
    if (!update || !bindAll(update, change, from, to) || !update->run())
        return -1;
    return int(conditional + qint64(change.unconditional) * sqlite3_changes(table.db.get()));
}

} // namespace

int TableEngine::modifyAll(const QList<FieldChange>& changes, const ProgressCallback& progress) {
    OpenTable* table = d_->current;
    if (!table)
        return -1;
    const std::optional<BulkChange> change = prepare(*table, changes);
    if (!change)
        return -1;

    // Chunks of record ids in ascending order: each statement walks one range of the file.
    QList<qint64> rids = table->rids;
    std::sort(rids.begin(), rids.end());
    const int total = int(rids.size());

    table->resetCursor();
    int written = 0;
    bool ok = true;
    {
        Savepoint savepoint(table->db);
        ok = savepoint.isActive();
        for (int done = 0; ok && done < total;) {
            const int next = std::min(total, done + kChunk);
            const int chunk = runChunk(*table, *change, rids.at(done), rids.at(next - 1));
            ok = chunk >= 0;
            written += std::max(chunk, 0);
            done = next;
            if (ok && progress)
                ok = progress(done, total);
        }
        ok = ok && savepoint.release();
    }
    if (!ok) {
        table->noteFailure();
        return -1;
    }
    return written;
}

} // namespace vt
