// The engine's search of the records holding one value in one field (TableEngine::findEqual).
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_table.h"
#include "store/table_file.h"

#include <algorithm>

namespace vt {

using store::OpenTable;
using store::StoredValue;

namespace {

// The kind is compared too, so an integer 0 and a real 0.0 count as different.
bool sameStored(const StoredValue& a, const StoredValue& b) {
    return a.kind == b.kind && a.integer == b.integer && a.real == b.real && a.bytes == b.bytes;
}

// The index a search of field `position` goes through; made once, kept in the table.
bool makeIndex(OpenTable& table, int position) {
    // A savepoint can also start inside a transaction that is already open, where BEGIN would
    // fail.
    store::Savepoint savepoint(table.db);
    return savepoint.isActive() && store::addFindIndex(table.db, position) && savepoint.release();
}

} // namespace

// Gives record numbers counted from 1 in ascending order. An empty list means no match, nullopt
// that the search could not be made.
std::optional<QList<int>> TableEngine::findEqual(int position, const QVariant& value, int limit) {
    OpenTable* table = d_->current;
    if (!table || !table->validPosition(position) || table->typeAt(position) == FieldType::Memo ||
        limit < 1)
        return std::nullopt;
    const FieldDef& field = table->fields.at(position - 1);
    const auto stored = store::encodeValue(field, value);
    const auto empty = store::encodeValue(field, store::emptyValue(field.type));
    if (!stored || !empty)
        return std::nullopt;
    table->resetCursor();
    if (!makeIndex(*table, position)) {
        table->noteFailure();
        return std::nullopt;
    }
    const QByteArray column = 'c' + QByteArray::number(position);
    // An unset field holds the empty value of its type.
    const bool orUnset = sameStored(*stored, *empty) || stored->kind == StoredValue::Kind::Null;
    // LIMIT applies before the sort below: with more matches than the limit, SQLite decides which
    // ones are returned.
    store::Statement* find =
        table->statement("SELECT rid FROM main.records WHERE del = 0 AND (" + column + " = ?1" +
                         (orUnset ? " OR " + column + " IS NULL" : QByteArray()) + ") LIMIT ?2");
    if (!find || !store::bindValue(find->get(), 1, *stored) || !find->bindInt(2, limit))
        return std::nullopt;
    QList<int> found;
    int rc = SQLITE_ROW;
    while ((rc = find->step()) == SQLITE_ROW) {
        // A rid at index 4 becomes record 5. Rows absent from the list are skipped, so fewer than
        // the limit may come back.
        const qsizetype index = table->rids.indexOf(find->intAt(0));
        if (index >= 0)
            found.append(int(index) + 1);
    }
    find->reset();
    // Rows collected before a failed step are dropped rather than returned as a complete answer.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace vt
