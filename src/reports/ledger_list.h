#pragma once

#include "sheet/walk_progress.h"
#include "store/record_table.h"

#include <QStringList>

namespace vt {

struct Session;

// Copies the ledger records for which `keep` holds (all for none) into "qd.kvr", a scratch list
// made anew at every use, with `fields` (none = all) in that order. `keep` reads no other fields
// than `fields` and `keepReads`. The walk is reported to `progress`; the ledger's current record
// stays where it was. False when the ledger is not open or the list could not be written.
bool copyLedgerToList(Session& session, const RecordCondition& keep, const QStringList& keepReads,
                      const QStringList& fields, const WalkProgress& progress);

} // namespace vt
