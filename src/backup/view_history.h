#pragma once

#include "platform/dialogs.h"
#include "session/session.h"
#include "store/record_table.h"
#include "store/tree_cache.h"

#include <QList>
#include <QString>
#include <optional>

namespace vt {

inline const QString kViewHistoryNotice =
    QStringLiteral("此功能是为了查阅历史数据,载入后为只读状态,只能查阅不能修改,当前数据不会被覆盖");
inline const QString kViewNotOpenedMessage =
    QStringLiteral("备份数据包中的用户数据无法打开,当前数据未作任何改动");

// The name history mode takes from a chosen path: the last component (cut at "\" and "/")
// holding all three of "年", "月" and "日"; nullopt when none does.
std::optional<QString> datedArchiveName(const QString& path);

// The message after a backup was loaded: "您载入的是" + the name without any ".bf" + "的备份数据".
QString viewedBackupMessage(const QString& viewedName);

enum class ViewResult { Cancelled, Refused, Viewing };

// 查阅数据: the notice, the open-file dialog, then — for a sound archive only (checkBackupArchive)
// — its nine members unpacked into "temp", all tables closed and "temp\xdgj.kvr" opened as the
// ledger (deciphered with the archive's at-rest password when needed). The session then shows
// the backup (showingBackup), and a dated archive name becomes viewedBackupName. A refused
// archive leaves the current data open and untouched, with a message.
//
// `progress` is told of the archive's check (see checkBackupArchive); a false answer stops the
// view with nothing changed (Cancelled, no message).
//
// On Viewing the caller shows the tree of `viewTree` and disables the commands that change data.
ViewResult viewHistory(Session& session, Dialogs& dialogs, const ProgressCallback& progress = {});

// The village tree of the viewed backup: "temp\sxk" when it holds at least two bytes and reads as
// a tree, else built from the configuration over the viewed ledger.
QList<TreeCacheItem> viewTree(Session& session);

} // namespace vt
