/*
 * Returns a fixed archive name without touching the session, the tables or the disk.
 */
#include "backup/safety_archive.h"

namespace vt {

std::optional<QString> writeSafetyArchive(Session& session, const QString& what,
                                          const Clock& clock) {
    Q_UNUSED(session);
    Q_UNUSED(what);
    Q_UNUSED(clock);
    return QStringLiteral("stub.bf");
}

} // namespace vt
