#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/program_files.h"
#include "store/record_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vt {

inline const QString kDriveBackupMovedMessage = QStringLiteral(
    "刚才的时点数据已备份到您的移动存储设备,您也可以通过 恢复数据 菜单从移动存储设备中导入");
inline const QString kDriveBackupNotMovedMessage = QStringLiteral(
    "刚才的时点数据已备份,但未能移动到您的移动存储设备,您也可以亲自移动到存储设备中去");
inline const QString kDriveBackupFailedMessage =
    QStringLiteral("本次备份没有完成(请检查磁盘空间),当前数据未作任何改动");

// The mount points of the removable drives, in the order the platform lists them.
using DriveFinder = std::function<QStringList()>;

// The platform's removable drives: every mounted, writable volume whose block device says
// removable in /sys/block/<disk>/removable, and every volume mounted under /media/<user> or
// /run/media/<user>; in the order of QStorageInfo::mountedVolumes(), each once.
QStringList removableDrives();

// The drive lookup the main window uses: removableDrives, unless a test put another in its place
// (an empty finder puts removableDrives back).
void setRemovableDriveFinder(DriveFinder finder);
QStringList findRemovableDrives();

// The name of the archive on the drive at `now`: "U盘备份" + the long date and time + ".bf".
QString driveBackupName(const QDateTime& now);

// U 盘备份: "U盘备份.bf" made as the temporary backup makes its archive, then copied to the root
// of the last drive `findDrives` lists under driveBackupName, checked there and removed from the
// program folder. With no drive, or when the copy fails, the archive stays as "U盘备份.bf" (any
// partial copy on the drive is removed) with the not-moved message. The folder "随时备份" is
// removed afterwards. True when the archive reached the drive. `progress` is told of the
// compressing; a false answer stops the backup before anything is written, without a message.
bool removableDriveBackup(Session& session, const std::optional<QByteArray>& treeContent,
                          Dialogs& dialogs, const Clock& clock, const DriveFinder& findDrives,
                          const ProgressCallback& progress = {});

} // namespace vt
