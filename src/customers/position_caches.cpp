/*
 * Deletes whichever of the three cache files exist, then syncs the program folder once so that the
 * removals themselves reach the disk; when none exists, nothing is synced.
 */
#include "customers/position_caches.h"

#include "platform/files.h"
#include "session/session.h"
#include "store/search_index.h"
#include "store/tree_cache.h"

namespace vt {

void dropPositionCaches(Session& session) {
    bool removed = false;
    for (const QString& name : {kNameIndexFile, kNumberIndexFile, kTreeCacheFile}) {
        if (fileExists(session.file(name))) {
            removeFile(session.file(name));
            removed = true;
        }
    }
    if (removed)
        syncFolder(session.programFolder);
}

} // namespace vt
