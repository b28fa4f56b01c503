/*
 * Gets a day by integer division of the stored number, with day zero standing in for a missing
 * record or a NULL column.
 */
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_table.h"

namespace vt {

using store::OpenTable;

constexpr qint64 kMsecsPerDay = 86400000;

QDate TableEngine::readDate(int position) const {
    OpenTable* table = d_->current;
    if (!table || !table->validPosition(position) || table->typeAt(position) != FieldType::DateTime)
        return {};
    if (!table->hasRecord())
        return store::emptyValue(FieldType::DateTime).toDate();
    int column = 0;
    sqlite3_stmt* row = table->currentRow(position, &column);
    if (!row || sqlite3_column_type(row, column) == SQLITE_NULL)
        return store::emptyValue(FieldType::DateTime).toDate();
    // The division drops the time of day: 2415019 * 86400000, plus less than one day, gives Julian
    // day 2415019, 1899-12-30.
    return QDate::fromJulianDay(sqlite3_column_int64(row, column) / kMsecsPerDay);
}

} // namespace vt
