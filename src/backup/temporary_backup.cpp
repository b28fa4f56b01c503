/*
 * Makes a rolling pair of backups by writing a new archive under a scratch name and renaming it
 * into place. temporaryBackup drives the work: writeArchiveAside closes the tables, saves the tree
 * and compresses the program folder, then two renames turn the pair, and the note and the message
 * follow. Until the renames start, a failure or a stop costs only the scratch file.
 */
#include "backup/temporary_backup.h"

#include "backup/backup_archive.h"
#include "backup/progress_stop.h"
#include "backup/tables_aside.h"
#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/tree_cache.h"

namespace vt {

namespace {

const QString kScratchSuffix = QStringLiteral(".vt-new");

} // namespace

QString temporaryBackupNote(const QDateTime& now) {
    return QStringLiteral(
               "上上次的临时备份数据已被删除.而上一次临时备份的数据已经更名为上次备份.bf,"
               "两个时点的备份数据顺序梯次更新.最后备份的时间是") +
           longDateTime(now) +
           QStringLiteral(".如果您每天都有备份习惯,您关闭程序时将会存储一些以不同日期为名的"
                          "压缩包文件,可以恢复到任意一天的状态");
}

bool writeArchiveAside(Session& session, const std::optional<QByteArray>& treeContent,
                       const QString& archiveName, const ProgressCallback& progress) {
    // Built before closeAll, because its constructor notes the open tables, their records and the
    // current alias.
    TablesAside aside(session);
    session.engine.closeAll();
    bool written = true;
    // The tree of a viewed archive is not the program folder's.
    if (treeContent && !session.showingBackup)
        written = writeFileAtomic(session.file(kTreeCacheFile), *treeContent);
    // A tree that could not be saved skips the archive, yet the tables are reopened either way.
    written = written && writeBackupArchive(session.programFolder, archiveName, progress);
    aside.restore();
    return written;
}

bool temporaryBackup(Session& session, const std::optional<QByteArray>& treeContent,
                     Dialogs& dialogs, const Clock& clock, const ProgressCallback& progress) {
    const QString scratchName = kNewestBackupFile + kScratchSuffix;
    const QString scratch = session.file(scratchName);
    const QString newest = session.file(kNewestBackupFile);
    ProgressStop watch(progress);
    if (!writeArchiveAside(session, treeContent, scratchName, watch.callback())) {
        removeFile(scratch);
        // A stop asked for through the progress callback is no failure to report, so it ends
        // silently.
        if (!watch.stopped())
            dialogs.warn(kTemporaryBackupFailedMessage);
        return false;
    }
    // The pair turns only once the new archive is whole on disk.
    const bool turned =
        (!fileExists(newest) || moveReplacing(newest, session.file(kPreviousBackupFile))) &&
        moveReplacing(scratch, newest);
    if (!turned) {
        removeFile(scratch);
        dialogs.warn(kTemporaryBackupFailedMessage);
        return false;
    }
    // The note's result does not count: the new archive is already in place by now.
    writeFileAtomic(session.file(kTemporaryBackupNoteFile),
                    toGbk(temporaryBackupNote(clock.now())));
    dialogs.inform(kTemporaryBackupDoneMessage);
    return true;
}

} // namespace vt
