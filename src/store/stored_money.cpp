/*
 * Converts between stored field values and Fen amounts; both readFen overloads go through
 * storedFen, so a field reads alike from either source.
 */
#include "store/stored_money.h"

#include "platform/numbers.h"
#include "store/record_table.h"

namespace vt {

Fen storedFen(const QVariant& value) {
    switch (value.typeId()) {
    // Kept apart from double so that fromYuan receives the value still in single precision.
    case QMetaType::Float:
        return Fen::fromYuan(value.toFloat());
    case QMetaType::Double:
        return Fen::fromYuan(value.toDouble());
    case QMetaType::QString:
        return Fen::fromYuan(textToNumber(value.toString()));
    default:
        return Fen::fromYuan(value.toDouble());
    }
}

Fen readFen(const TableEngine& engine, int field) {
    return storedFen(engine.read(field));
}

Fen readFen(const RecordView& record, int field) {
    return storedFen(record.value(field));
}

QVariant storedValue(Fen amount) {
    return amount.yuan();
}

} // namespace vt
