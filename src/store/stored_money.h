#pragma once

#include "platform/fen.h"

#include <QVariant>

namespace vt {

class TableEngine;
class RecordView;

// The one place where amounts meet the stored fields. The ledger keeps money in single- and
// double-precision fields; an amount is read as the fen its stored value shows (7 significant
// digits of a float, 15 of a double) and written as the double nearest to it, which a float
// field narrows as it always has.
Fen storedFen(const QVariant& value);
Fen readFen(const TableEngine& engine, int field);
Fen readFen(const RecordView& record, int field);
QVariant storedValue(Fen amount);

} // namespace vt
