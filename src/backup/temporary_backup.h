#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/program_files.h"
#include "store/record_table.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vt {

inline const QString kTemporaryBackupDoneMessage =
    QStringLiteral("本次备份成功,上次备份的数据包已更名");
inline const QString kTemporaryBackupFailedMessage =
    QStringLiteral("本次备份没有完成(请检查磁盘空间),原有的备份数据包未作改动");

// The note "随时备份说明.txt" written at `now`.
QString temporaryBackupNote(const QDateTime& now);

// 临时备份: the tables closed, `treeContent` saved to "sxk" (when the tree has items), the archive
// of the nine files made, the rolling pair turned ("临时备份.bf" becomes "上次备份.bf", the older
// one goes), the note written (GBK), the tables opened again at their records, and the message.
//
// The new archive is written in full under a scratch name first and only then moved in, so a
// backup that cannot be written leaves both earlier archives as they were (and says so). True
// when the backup was made. `progress` is told of the compressing (see writeBackupArchive); a
// false answer stops the backup as a failure does, but without a message.
bool temporaryBackup(Session& session, const std::optional<QByteArray>& treeContent,
                     Dialogs& dialogs, const Clock& clock, const ProgressCallback& progress = {});

// The steps the temporary and the removable-drive backup share: the tables put aside, the tree
// saved (not while a backup is viewed: its tree is not the program folder's), the archive written
// to `archiveName` in the program folder, the tables opened again.
bool writeArchiveAside(Session& session, const std::optional<QByteArray>& treeContent,
                       const QString& archiveName, const ProgressCallback& progress);

} // namespace vt
