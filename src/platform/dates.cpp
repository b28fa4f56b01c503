#include "platform/dates.h"

namespace vt {

QDateTime dayZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool isDayZero(const QDateTime& value) { return !value.isValid() || value == dayZero(); }

} // namespace vt
