#pragma once

#include "sheet/sheet.h"
#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

// A list table (such as "qd.kvr") as a sheet: a heading row with the field names, then one row per
// record, every value in its shown form (numbers as plain text, dates as long dates, an unset date
// empty). Opens the table under a work alias and closes it again; the engine's current table stays
// current. nullopt when the table cannot be opened.
std::optional<Sheet> listTableSheet(TableEngine& engine, const QString& kvrPath);

// A field value as lists show it.
QString shownValue(const QVariant& value, FieldType type);

} // namespace vt
