/*
 * Translates field values between QVariant and what SQLite stores. On the way in, encodeValue
 * checks and trims a value by its field type into a StoredValue, and bindValue hands that to a
 * statement. On the way out, decodeColumn and decodeValue turn a column or function argument back
 * into the typed value, with NULL read as the type's empty value. Date-times pass through
 * encodeDateTime and decodeDateTime as one integer. The type names and column types at the end
 * describe fields in a table file.
 */
#include "store/field_codec.h"

#include "platform/codec.h"
#include "platform/dates.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vt::store {

namespace {

constexpr qint64 msecsPerDay = 86400000;

// Floating-point input is rounded and clamped, while integers and texts out of range are refused:
// the double 40000.7 becomes 32767, but the integer 40001 gives nullopt. The text "12.5" is
// refused too, since it does not parse as a whole number.
std::optional<qint64> toInt16(const QVariant& value) {
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double: {
        // A fraction (a gas-loss sum of fractional monthly losses) is rounded half away from
        // zero and brought into the field's range, as the old engine stored such sums.
        const double number = value.toDouble();
        // NaN must go before the clamp, which would pass it through to a conversion to integer
        // that is undefined for it.
        if (std::isnan(number))
            return std::nullopt;
        const double whole = std::round(number);
        // The clamp is done in double, before the cast, so a huge sum or an infinity is already in
        // range when it becomes an integer; -2.5 arrives here as -3.
        return qint64(std::clamp(whole, double(std::numeric_limits<qint16>::min()),
                                 double(std::numeric_limits<qint16>::max())));
    }
    default:
        break;
    }
    const qint64 number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().toLongLong(&ok)
                              : value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint16>::min() ||
        number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return number;
}

// Texts may carry blanks around the number. Infinities and NaN are refused even when the
// conversion itself succeeds.
std::optional<double> toFiniteDouble(const QVariant& value) {
    bool ok = false;
    const double number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

StoredValue integerValue(qint64 number) {
    StoredValue stored;
    stored.kind = StoredValue::Kind::Integer;
    stored.integer = number;
    return stored;
}

StoredValue realValue(double number) {
    StoredValue stored;
    stored.kind = StoredValue::Kind::Real;
    stored.real = number;
    return stored;
}

StoredValue bytesValue(StoredValue::Kind kind, QByteArray bytes) {
    StoredValue stored;
    stored.kind = kind;
    stored.bytes = std::move(bytes);
    return stored;
}

// size() counts UTF-16 units, and a character outside the basic plane has two of them, so four
// bytes per unit is an upper bound. With a width of 128, texts up to 32 units return unmeasured.
QString cutText(const QString& text, int width) {
    // A character takes at most four bytes in GB18030, so short texts need no measuring.
    if (text.size() * 4 <= width)
        return text;
    return cutToGbkWidth(text, width);
}

} // namespace

// The C++ type matters as well as the value: a 16-bit field gives an int and a Float field a
// float, the same types decodeColumn returns, so callers cannot tell unset from zero by type.
QVariant emptyValue(FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QString();
    case FieldType::Int16:
        return 0;
    case FieldType::Float:
        return 0.0f;
    case FieldType::Double:
        return 0.0;
    case FieldType::DateTime:
        return dayZero();
    case FieldType::Bytes:
        return QByteArray();
    }
    return {};
}

std::optional<StoredValue> encodeValue(const FieldDef& field, const QVariant& value) {
    // A default StoredValue has kind Null, so unset is stored as NULL and reads back as
    // emptyValue().
    if (!value.isValid())
        return StoredValue{};
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        if (!value.canConvert<QString>())
            return std::nullopt;
        const QString text = value.toString();
        // The width counts GB18030 bytes although the text is stored as UTF-8, so the stored bytes
        // can outnumber the width. Memo texts have no limit here.
        const QString kept = field.type == FieldType::Text ? cutText(text, field.width) : text;
        return bytesValue(StoredValue::Kind::Text, kept.toUtf8());
    }
    case FieldType::Int16: {
        const auto number = toInt16(value);
        if (!number)
            return std::nullopt;
        return integerValue(*number);
    }
    case FieldType::Float: {
        const auto number = toFiniteDouble(value);
        // The range is checked before the cast to float, because converting a double beyond the
        // float range is undefined.
        if (!number || std::abs(*number) > std::numeric_limits<float>::max())
            return std::nullopt;
        // Rounding to single precision happens here, so 0.1 is stored as about 0.100000001 and
        // decoding it to float gives the same float again.
        return realValue(double(float(*number)));
    }
    case FieldType::Double: {
        const auto number = toFiniteDouble(value);
        if (!number)
            return std::nullopt;
        return realValue(*number);
    }
    case FieldType::DateTime: {
        QDateTime dateTime;
        if (value.typeId() == QMetaType::QDateTime)
            dateTime = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dateTime = value.toDate().startOfDay();
        else
            return std::nullopt;
        // An invalid date-time of the right type means unset, whereas a value of another type,
        // such as a text, was refused above.
        if (!dateTime.isValid())
            return StoredValue{};
        return integerValue(encodeDateTime(dateTime));
    }
    case FieldType::Bytes: {
        if (!value.canConvert<QByteArray>())
            return std::nullopt;
        return bytesValue(StoredValue::Kind::Blob, value.toByteArray().left(field.width));
    }
    }
    return std::nullopt;
}

// `index` counts from 1, as SQLite numbers its parameters. SQLITE_TRANSIENT makes SQLite copy
// texts and blobs, so `value` may be gone before the statement is stepped.
bool bindValue(sqlite3_stmt* statement, int index, const StoredValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
    case StoredValue::Kind::Null:
        rc = sqlite3_bind_null(statement, index);
        break;
    case StoredValue::Kind::Integer:
        rc = sqlite3_bind_int64(statement, index, value.integer);
        break;
    case StoredValue::Kind::Real:
        rc = sqlite3_bind_double(statement, index, value.real);
        break;
    case StoredValue::Kind::Text:
        rc = sqlite3_bind_text64(statement, index, value.bytes.constData(), value.bytes.size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case StoredValue::Kind::Blob:
        // a zero-length blob, not NULL, so that bytes stay bytes
        rc = sqlite3_bind_blob64(statement, index, value.bytes.constData(), value.bytes.size(),
                                 SQLITE_TRANSIENT);
        break;
    }
    return rc == SQLITE_OK;
}

QVariant decodeColumn(sqlite3_stmt* statement, int column, FieldType type) {
    // NULL is tested first because the typed readers would turn it into 0 or a null pointer, and
    // for a date-time 0 is a real stored number.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return emptyValue(type);
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then gives the size of the converted UTF-8. An explicit length also
        // keeps embedded zero characters.
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case FieldType::Int16:
        return int(sqlite3_column_int(statement, column));
    case FieldType::Float:
        return float(sqlite3_column_double(statement, column));
    case FieldType::Double:
        return sqlite3_column_double(statement, column);
    case FieldType::DateTime:
        return decodeDateTime(sqlite3_column_int64(statement, column));
    case FieldType::Bytes: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // SQLite returns a null pointer for a zero-length blob; with length 0 that makes an empty
        // QByteArray.
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    }
    return {};
}

// The same switch as decodeColumn: a statement's column values are unprotected, and SQLite
// allows reading them only through the sqlite3_column_* calls.
QVariant decodeValue(sqlite3_value* value, FieldType type) {
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return emptyValue(type);
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QString::fromUtf8(text, sqlite3_value_bytes(value));
    }
    case FieldType::Int16:
        return int(sqlite3_value_int(value));
    case FieldType::Float:
        return float(sqlite3_value_double(value));
    case FieldType::Double:
        return sqlite3_value_double(value);
    case FieldType::DateTime:
        return decodeDateTime(sqlite3_value_int64(value));
    case FieldType::Bytes: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        return QByteArray(data, sqlite3_value_bytes(value));
    }
    }
    return {};
}

qint64 encodeDateTime(const QDateTime& value) {
    // Values in UTC or another zone are first moved to local time, so that the date and time taken
    // apart below are those of the local clock.
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    // Example: 2000-01-01 is Julian day 2451545, so 01:00 on that day gives 2451545 * 86400000 +
    // 3600000 = 211813491600000. Later local clock times give larger numbers, so the integers
    // compare chronologically.
    return local.date().toJulianDay() * msecsPerDay + local.time().msecsSinceStartOfDay();
}

QDateTime decodeDateTime(qint64 stored) {
    // Making a local date-time asks the C library for the zone's offset, which costs several
    // microseconds when TZ is unset; ledgers repeat the same few dates over and over, so the
    // decoded values are remembered.
    thread_local QHash<qint64, QDateTime> decoded;
    const auto found = decoded.constFind(stored);
    if (found != decoded.constEnd())
        return *found;
    // Undoes encodeDateTime: the quotient is the Julian day, the remainder the milliseconds since
    // midnight.
    const qint64 day = stored / msecsPerDay;
    const int msecs = int(stored % msecsPerDay);
    const QDateTime value(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
    // Bounds the memory of each thread's cache; at 4096 entries it starts over, which costs time
    // but changes no result.
    if (decoded.size() >= 4096)
        decoded.clear();
    decoded.insert(stored, value);
    return value;
}

// These names are matched again by typeFromName, so renaming one would make field lists already
// written with it unreadable.
QByteArray typeName(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return "text";
    case FieldType::Int16:
        return "int16";
    case FieldType::Float:
        return "float";
    case FieldType::Double:
        return "double";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Bytes:
        return "bytes";
    case FieldType::Memo:
        return "memo";
    }
    return {};
}

// Searches typeName() backwards, so the two cannot disagree. A new type must also join this list,
// or its name would be unknown on reading.
std::optional<FieldType> typeFromName(const QByteArray& name) {
    for (FieldType type : {FieldType::Text, FieldType::Int16, FieldType::Float, FieldType::Double,
                           FieldType::DateTime, FieldType::Bytes, FieldType::Memo}) {
        if (typeName(type) == name)
            return type;
    }
    return std::nullopt;
}

// Date-times are INTEGER because they are stored as a millisecond count. BLOB affinity makes
// SQLite keep a value as it was bound, without conversion.
QByteArray columnType(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return "TEXT";
    case FieldType::Int16:
    case FieldType::DateTime:
        return "INTEGER";
    case FieldType::Float:
    case FieldType::Double:
        return "REAL";
    case FieldType::Bytes:
    case FieldType::Memo:
        return "BLOB";
    }
    return "BLOB";
}

} // namespace vt::store
