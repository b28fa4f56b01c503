#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/record_table.h"

#include <QString>
#include <functional>
#include <optional>

namespace vt {

// The part every whole-ledger batch shares: the safety archive named after `what`, then `change`
// run inside one step of the ledger with a progress that the caller's callback can stop. Returns
// the line that names the archive for the closing message, or nullopt when nothing was changed
// (the clerk has been told why).
//
// `change` gets the progress to pass on to TableEngine::modifyAll and returns false when a write
// failed.
std::optional<QString> runLedgerBatch(Session& session, Dialogs& dialogs, const Clock& clock,
                                      const QString& what, const ProgressCallback& progress,
                                      const std::function<bool(const ProgressCallback&)>& change);

// Puts the ledger on the main window's return position.
void goToReturnPosition(Session& session);

} // namespace vt
