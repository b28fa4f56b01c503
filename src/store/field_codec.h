#pragma once

#include "store/record_table.h"

#include <QByteArray>
#include <QVariant>
#include <optional>
#include <sqlite3.h>

namespace vt::store {

// A field value in the form it is stored in a records column.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0.0;
    QByteArray bytes; // UTF-8 for Text
};

// The value of an unset field of this type: 0, 0.0f, 0.0, empty text, empty bytes, day zero.
QVariant emptyValue(FieldType type);

// The stored form of `value` for `field`: texts and bytes longer than the width are cut (texts at
// a character boundary), floats take single precision, an invalid value means unset. nullopt
// when the value does not fit the type (a 16-bit integer out of range, a number that is no
// number, a date-time given as anything else than a date-time).
std::optional<StoredValue> encodeValue(const FieldDef& field, const QVariant& value);

bool bindValue(sqlite3_stmt* statement, int index, const StoredValue& value);

// The typed value of a stored column; unset reads as emptyValue(type).
QVariant decodeColumn(sqlite3_stmt* statement, int column, FieldType type);
// The same for a value handed to an SQL function.
QVariant decodeValue(sqlite3_value* value, FieldType type);

// Date-times are kept as msecs since the start of the Julian day count, in local time.
qint64 encodeDateTime(const QDateTime& value);
QDateTime decodeDateTime(qint64 stored);

// Names of the types in the field list of a table file.
QByteArray typeName(FieldType type);
std::optional<FieldType> typeFromName(const QByteArray& name);
// The declared SQL type of a records column.
QByteArray columnType(FieldType type);

} // namespace vt::store
