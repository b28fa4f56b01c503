#pragma once

#include "customers/customer_input.h"
#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// Work tables of the insertion: the new ledger is built whole in the first, the records from
// the insertion point on wait in the second.
inline const QString kInsertBuildFile = QStringLiteral("xdgj1.kvr");
inline const QString kInsertBuildAlias = QStringLiteral("xdgj1");
inline const QString kInsertRestFile = QStringLiteral("xdgj2.kvr");
inline const QString kInsertRestAlias = QStringLiteral("xdgj2");

// Appends the added customer to the current table in one step: the record with its values,
// then `id` (its record number), 月最低消费, 费起月 and 月气损. The new record is current.
bool appendCustomerRecord(TableEngine& engine, const CustomerInput& input);

// Puts the added customer before record `place` of the open ledger (after record 1 when `place`
// is 1). The complete new ledger is built in "xdgj1" and made durable first; only then is the
// ledger closed and its files replaced, so a failure at any step leaves the old ledger or the
// new one, whole. The ledger is open and current afterwards: on success at record place + 1,
// which is returned; on failure (nullopt) at `place`, unchanged.
std::optional<int> insertCustomerBefore(Session& session, int place, const CustomerInput& input);

} // namespace vt
