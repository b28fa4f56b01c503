#pragma once

#include "platform/clock.h"
#include "session/session.h"

#include <QString>
#include <optional>

namespace vt {

// How many safety archives are kept, over all month folders together.
inline constexpr int kSafetyArchivesKept = 20;

// Writes the archive of the nine member files taken before batch `what` (for example "价格调整")
// into the month folder ("1".."12" of the program folder, as the daily archive does), named
// "<long date>-<what>-<hhmmss>.bf", e.g. "2026年12月13日-价格调整-153012.bf"; keeps the newest 20
// such archives (the daily archives are never touched). The ledger and users table are closed
// for the write and reopened, the ledger at the same record. Returns the file name (no folder),
// or nullopt when it could not be written (then nothing was changed and the batch must not run).
//
// A name already taken in that second gets "(2)", "(3)" … before ".bf", so an earlier archive is
// never replaced. `what` must be a plain name (no folder separators, no dots at the start).
//
// `progress` is told the kilobytes compressed so far (see writeBackupArchive); a false answer
// stops the archive, and nothing is written.
std::optional<QString> writeSafetyArchive(Session& session, const QString& what, const Clock& clock,
                                          const ProgressCallback& progress = {});

// Where a safety archive of that name lies, as the clerk is told: its month folder, a backslash
// and the name, e.g. "12\\2026年12月13日-价格调整-153012.bf".
QString safetyArchivePlace(const QString& archiveName);

} // namespace vt
