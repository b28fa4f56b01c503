#include "app/startup.h"

#include "backup/restore_swap.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/setting_numbers.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "store/at_rest_password.h"
#include "store/program_files.h"
#include "store/users_table.h"

#include <QDir>

namespace vt {

const QString kTermsText = QStringLiteral("本软件可以免费使用、复制和传播。\r\n"
                                          "作者对因使用本软件而造成的任何损失不承担任何责任。\r\n"
                                          "只有在您同意以上条款的前提下才可以继续使用本软件。\r\n"
                                          "您同意以上条款吗？");

StartupResult startProgram(Session& session, InstanceLock& lock, Dialogs& dialogs) {
    // A machine-wide lock that cannot be made at all leaves the run unguarded: acquire() is true
    // then. The folder's lock below still keeps a second copy off the data.
    if (!lock.acquire()) {
        dialogs.inform(kAlreadyRunningMessage);
        return StartupResult::End;
    }
    // The machine-wide lock is per user; this one keeps a second user (or a copy started with
    // another runtime folder) off the same program folder. Nothing of the folder is read or
    // written before both are held.
    session.folderLock =
        std::make_unique<InstanceLock>(folderLockPath(session.programFolder), LockSharing::AnyUser);
    switch (session.folderLock->take()) {
    case LockOutcome::Held:
        break;
    case LockOutcome::HeldElsewhere:
        dialogs.inform(kAlreadyRunningMessage);
        return StartupResult::End;
    case LockOutcome::Unavailable:
        dialogs.warn(folderLockFailedMessage(session.folderLock->path()));
        return StartupResult::End;
    }
    // A restore that a crash cut short is finished (all nine files new, or all old) before any
    // table is opened. One that cannot be finished now leaves old and new files side by side:
    // nothing is opened, and the next start tries again.
    if (!finishPendingRestore(session.programFolder) && restorePending(session.programFolder)) {
        dialogs.warn(kRestoreUnfinishedAtStartMessage);
        return StartupResult::End;
    }

    // Every run ends by enciphering its data with the at-rest password: a peizi.ini that cannot
    // be read leaves it unknown, and guessing would lock the data away.
    if (!atRestPassword(session.programFolder)) {
        dialogs.warn(tableAccessProblem(TableAccess::NoPassword, session.file(kUsersFile),
                                        session.programFolder));
        return StartupResult::End;
    }

    const TableAccess users = openUsersTableChecked(session.engine, session.programFolder);
    if (users == TableAccess::Missing) {
        // First run: the users table is made by the first login.
        if (!dialogs.askYesNoWarning(kTermsText, kTermsTitle))
            return StartupResult::End;
        dialogs.inform(kFirstRunHint, kFirstRunHintTitle);
    } else if (users != TableAccess::Done) {
        // Without its users table no password can be checked: the clerk is told what is wrong
        // rather than that the password is.
        dialogs.warn(tableAccessProblem(users, session.file(kUsersFile), session.programFolder));
        return StartupResult::End;
    }

    loadColours(session);
    loadReadingVolumeCheck(session);
    return StartupResult::ShowLogin;
}

QString folderLockFailedMessage(const QString& lockPath) {
    return QStringLiteral("无法锁定程序文件夹的锁文件 ") + QDir::toNativeSeparators(lockPath) +
           QStringLiteral(
               "\r\n它应是一个可以打开的普通文件(不是文件夹或链接)。为免两个程序同时改写数据,"
               "程序不能启动");
}

QString loginCaption(Session& session) {
    TableEngine& engine = session.engine;
    if (engine.isOpen(kUsersAlias)) {
        QString unitName;
        const CurrentTableKeeper keeper(engine);
        if (engine.setCurrent(kUsersAlias) && engine.recordCount() > 0) {
            engine.first();
            unitName = engine.read(users::b).toString();
        }
        if (!unitName.isEmpty())
            return unitName + QStringLiteral("Veltrane");
    }
    return kStoredLoginCaption;
}

} // namespace vt
