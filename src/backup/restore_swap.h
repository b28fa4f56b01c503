#pragma once

#include "store/program_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace vt {

// Putting the nine members of an archive into a folder as one change: afterwards the folder holds
// all nine old files or all nine new ones, never a mix, whatever fails or crashes in between.
//
// 1. every new member is written in full beside its target ("NAME.vt-new", synced);
// 2. every old member (and the rollback journal of a table file) is kept under a second name
//    ("NAME.vt-old", a hard link, else a durable copy);
// 3. the intent file "vt-restore.swap" is written atomically: for each member whether an old
//    file existed and the SHA-256 of its new content;
// 4. each new member is renamed over its target;
// 5. the intent goes, then the kept old files.
// An intent found later (finishPendingRestore) is finished: forward when the new content of every
// member is at hand (its staged file or the target itself, checked against the intent), else
// back to the kept old files.

// Swaps `members` (nine contents in archive member order) into `folder`. An earlier interrupted
// swap is finished first. True when the folder holds the new members; false when it holds the
// old ones (or, when even the rollback failed, an intent that the next start finishes). Refuses,
// changing nothing, while a table of the folder is open in this process.
bool swapInMembers(const QString& folder, const QList<QByteArray>& members);

// Finishes a swap into `folder` that a crash or a failure interrupted, and removes staged or kept
// files left without an intent. True when no swap is pending afterwards. Touches nothing (false)
// while a table of the folder is open in this process.
bool finishPendingRestore(const QString& folder);

// True when a swap into `folder` is pending: it failed and could not be finished either way yet.
// Its tables must not be opened until finishPendingRestore has finished it.
bool restorePending(const QString& folder);

// For tests: called after each step of swapInMembers (1 new members staged, 2 old members kept,
// 3 intent written, 4 to 12 member 0 to 8 renamed into place, 13 intent removed, 14 kept old
// files removed); returning false stops the swap there, as if the process had died. An empty
// hook removes it.
void setRestoreStepHook(std::function<bool(int step)> hook);

} // namespace vt
