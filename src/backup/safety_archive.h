#pragma once

#include "app/session.h"
#include "platform/clock.h"

#include <QString>
#include <optional>

namespace vt {

// An archive of every data file, written before an operation that changes many customers at
// once, so that the office can go back to the state before it.
// Returns the archive's file name, or nullopt when it could not be written (then the batch must
// not run).
std::optional<QString> writeSafetyArchive(Session& session, const QString& what,
                                          const Clock& clock);

} // namespace vt
