/*
 * Builds a backup archive in the program folder and then tries to carry it to a removable drive.
 * The archive comes first and the drive is optional: without a usable drive the backup still
 * counts as made, and only the closing message and the return value differ. removableDriveBackup
 * uses the finder it is handed and does not consult the installed one, so a caller wanting the
 * replaceable lookup passes findRemovableDrives.
 */
#include "backup/drive_backup.h"

#include "backup/progress_stop.h"
#include "backup/temporary_backup.h"
#include "platform/dates.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace vt {

namespace {

// The disk of a block device: "sdb" for "/dev/sdb1", "mmcblk0" for "/dev/mmcblk0p1".
QString diskOf(const QString& device) {
    const QString name = QFileInfo(device).fileName();
    const QString sysClass = QStringLiteral("/sys/class/block/") + name;
    // A partition's sysfs entry lies inside its disk's.
    const QString resolved = QFileInfo(sysClass).canonicalFilePath();
    // For sdb1 the resolved path ends in sdb/sdb1, so the parent folder's name is the disk; a
    // whole disk has no partition entry and keeps its own name.
    if (!resolved.isEmpty() && QFileInfo::exists(sysClass + QStringLiteral("/partition")))
        return QFileInfo(QFileInfo(resolved).path()).fileName();
    return name;
}

bool deviceIsRemovable(const QString& device) {
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    // The removable flag belongs to the disk, not the partition, hence the detour through diskOf.
    QFile flag(QStringLiteral("/sys/block/") + diskOf(device) + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

bool underUserMedia(const QString& mountPoint) {
    const QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        return false;
    for (const QString& base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
        // The closing slash keeps user "li" from matching "/media/lin/stick".
        if (mountPoint.startsWith(base + user + u'/'))
            return true;
    }
    return false;
}

DriveFinder& installedFinder() {
    static DriveFinder finder;
    return finder;
}

} // namespace

void setRemovableDriveFinder(DriveFinder finder) {
    installedFinder() = std::move(finder);
}

QStringList findRemovableDrives() {
    const DriveFinder& finder = installedFinder();
    return finder ? finder() : removableDrives();
}

QStringList removableDrives() {
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly())
            continue;
        const QString root = volume.rootPath();
        if ((deviceIsRemovable(QString::fromLocal8Bit(volume.device())) || underUserMedia(root)) &&
            !drives.contains(root))
            drives.append(root);
    }
    return drives;
}

QString driveBackupName(const QDateTime& now) {
    return QStringLiteral("U盘备份") + longDateTime(now) + QStringLiteral(".bf");
}

bool removableDriveBackup(Session& session, const std::optional<QByteArray>& treeContent,
                          Dialogs& dialogs, const Clock& clock, const DriveFinder& findDrives,
                          const ProgressCallback& progress) {
    // Listed before the compressing starts, so a drive plugged in meanwhile is not used.
    const QStringList drives = findDrives ? findDrives() : QStringList();
    ProgressStop watch(progress);
    if (!writeArchiveAside(session, treeContent, kDriveBackupFile, watch.callback())) {
        // A stop is the clerk's own choice and stays silent; any other failure is reported.
        if (!watch.stopped())
            dialogs.warn(kDriveBackupFailedMessage);
        return false;
    }
    const QString archive = session.file(kDriveBackupFile);
    bool moved = false;
    if (!drives.isEmpty()) {
        // Another file system: a copy, checked, then the original removed.
        const QString target = QDir(drives.last()).filePath(driveBackupName(clock.now()));
        const std::optional<QByteArray> original = readWholeFile(archive);
        // Testing original first matters: two unreadable files would otherwise compare equal as
        // empty optionals, and the only archive would be removed.
        moved = original && copyFile(archive, target) && readWholeFile(target) == original;
        if (moved)
            removeFile(archive);
        else
            removeFile(target);
    }
    dialogs.inform(moved ? kDriveBackupMovedMessage : kDriveBackupNotMovedMessage);
    removeTree(session.file(kAnyTimeBackupFolder));
    return moved;
}

} // namespace vt
