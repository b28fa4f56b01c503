#pragma once

#include "customers/customer_input.h"
#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// Appends the added customer to the current table in one step: the record with its values,
// then `id` (its record number), 月最低消费, 费起月 and 月气损. The new record is current.
bool appendCustomerRecord(TableEngine& engine, const CustomerInput& input);

// Puts the added customer before record `place` of the open ledger (after record 1 when `place`
// is 1), with the same values and follow-ups as an append (`id` = its record number). One step
// of the engine: records marked for deletion are packed away and the new record is inserted at
// its place in the stored order, so a failure or a crash leaves the ledger as it was or with the
// new customer, never in between. The ledger is current afterwards: on success at record
// place + 1, which is returned; on failure (nullopt) at `place`, unchanged.
std::optional<int> insertCustomerBefore(Session& session, int place, const CustomerInput& input);

} // namespace vt
