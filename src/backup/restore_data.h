#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "session/users_settings.h"
#include "store/program_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vt {

inline const QString kRestoreQuestion = QStringLiteral(
    "您确认现在已载入的数据有问题并决定恢复到某个时点的备份数据吗?当前数据将会被覆盖");
inline const QString kRestoreDeclinedMessage =
    QStringLiteral("在没有确信的把握时,放弃盲动才是明智的选择");
inline const QString kRestoredMessage = QStringLiteral("已载入新数据,原数据已被覆盖");
inline const QString kNotAnArchiveMessage = QStringLiteral(
    "所选文件不是完整的备份数据包(不是备份文件,或已损坏、不完整),当前数据未作任何改动");
inline const QString kOtherPasswordMessage = QStringLiteral(
    "备份数据包中的用户数据是用另一个加密密码加密的(或已损坏),无法载入,当前数据未作任何改动");
inline const QString kArchiveTablesBrokenMessage =
    QStringLiteral("备份数据包中的用户数据已损坏,无法载入,当前数据未作任何改动");
inline const QString kForeignTablesMessage = QStringLiteral(
    "备份数据包中的用户数据含有本程序不会建立的结构(触发器、视图、索引、多余的表或列等),"
    "可能已被改动,无法载入,当前数据未作任何改动");
inline const QString kRestoreSafetyFailedMessage = QStringLiteral(
    "当前数据未能先行备份(请检查磁盘空间),为了数据安全,恢复没有执行,当前数据未作任何改动");
inline const QString kRestoreFailedMessage = QStringLiteral("恢复没有完成,当前数据未作任何改动");
inline const QString kRestoreUnfinishedMessage =
    QStringLiteral("恢复没有完成(磁盘可能已满),数据要到程序下次启动时才能回到恢复前的样子,"
                   "请关闭程序,腾出磁盘空间后重新启动");
inline const QString kRestoredNotOpenedMessage =
    QStringLiteral("已载入新数据,但用户数据未能打开,请关闭程序后重新启动");
// Caption and filter of the open-file dialog of restore and view history.
inline const QString kBackupOpenCaption = QStringLiteral("请选择备份数据包：");
inline const QString kBackupFilter = QStringLiteral("*bf|*.bf|");
// Where the archive's tables are tried before a restore (a folder of the program folder).
// The folders of per-customer undo copies, and the search-index files, that a restore removes.

enum class ArchiveCheck {
    Sound,         // nine members, the users table and the ledger open
    NotAnArchive,  // not nine whole members (foreign, cut short, damaged, too large inflated)
    OtherPassword, // a table is enciphered and does not decipher with the archive's password
    TablesBroken,  // a table is plain but does not open
    ForeignTables, // a table opens but holds more or other than this program makes (ownTables)
    Stopped,       // the progress callback answered false
};

// The members of the archive at `archivePath` when it is sound, after trying its users table
// and ledger in a scratch folder of `programFolder` (with the at-rest password of the archive's
// own "peizi.ini", which the restore makes the program folder's) and checking that both hold
// what this program makes of them and nothing else (ownTables). Nothing of the program folder
// is touched but the scratch folder, which is gone afterwards. `progress` is told of the
// inflating (see unpackArchive); a false answer stops the check (Stopped).
struct CheckedArchive {
    ArchiveCheck check = ArchiveCheck::NotAnArchive;
    QList<QByteArray> members;
    // The settings of the archive's users table, read while it was tried.
    std::optional<UsersSettings> settings;
};
CheckedArchive checkBackupArchive(const QString& archivePath, const QString& programFolder,
                                  const ProgressCallback& progress = {});

// True when the closed users table and ledger in `folder` hold exactly the SQL objects this
// program makes of them (ownPairFields), with their own layouts: the users table's, and the
// ledger's current one or an older one that prepareLedger upgrades (fewer fields, each as the
// ledger has it). A trigger, view, index, table or column of anyone else's in any of their four
// files would run with, or ride along with, every later change and backup.
bool ownTables(const QString& folder);

// The warning for an archive that `check` refuses (not Sound, not Stopped).
QString archiveRefusal(ArchiveCheck check);

// RestoreUnfinished: the swap failed and could not be undone yet; the tables stay closed, and the
// next start brings the data of before back.
enum class RestoreResult {
    Declined,
    Cancelled,
    Refused,
    Restored,
    RestoredNotOpened,
    RestoreUnfinished
};

// 恢复数据: the question, the open-file dialog, then — only for a sound archive — a safety archive
// of the current data ("恢复数据" in the month folder), all nine member files swapped in as one
// change (swapInMembers), the undo-copy folders and the search-index files removed, and the
// tables that were open opened again, the ledger at the record it was on. The closing message
// names the safety archive. A restore made while a backup is viewed leaves history mode (the
// restored ledger of the program folder is shown, viewedBackupName is emptied). Anything refused or
// failing before the swap changes nothing; the clerk is told why.
//
// The receipt number never goes back: a "编号.txt" in the archive below the number in use is
// swapped in as the number in use, so that no receipt number is handed out twice.
//
// Once the files are swapped in, the session takes what it keeps of them anew: the log text from
// the restored "日志.txt" (so that the closing procedure writes the restored log, not the run's
// old one, back), the colours and page settings of the restored "peizi.ini", and the settings of
// the restored users table.
//
// `progress` is told of the archive's check and of the safety archive in turn (kilobytes done of
// all, each from 0); a false answer before the swap stops the restore with nothing changed
// (Cancelled, no message).
//
// The caller then rebuilds what it keeps of the old data: the village tree (from "sxk" when it
// holds at least two bytes, else from the configuration) and the search lists.
RestoreResult restoreFromBackup(Session& session, Dialogs& dialogs, const Clock& clock,
                                const ProgressCallback& progress = {});

// The session's copies of the program folder's files read anew after a restore: the log text,
// the colours and page settings of "peizi.ini", and `settings` of the users table.
void reloadRestoredState(Session& session, const std::optional<UsersSettings>& settings);

} // namespace vt
