#include "app/startup.h"

#include "app/session.h"
#include "backup/restore_swap.h"
#include "platform/at_rest_password.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/setting_numbers.h"
#include "store/users_table.h"

#include <QDir>

namespace vt {

const QString kTermsText = QStringLiteral("本软件可以免费使用、复制和传播。\r\n"
                                          "作者对因使用本软件而造成的任何损失不承担任何责任。\r\n"
                                          "只有在您同意以上条款的前提下才可以继续使用本软件。\r\n"
                                          "您同意以上条款吗？");

namespace {

const QString kConfigFile = QStringLiteral("peizi.ini");

QString configPath(const QString& programFolder) {
    return QDir(programFolder).filePath(kConfigFile);
}

int readNumber(const QString& programFolder, const QString& section, const QString& key,
               const NumberSetting& setting) {
    return iniReadNumber(configPath(programFolder), section, key, setting);
}

void writeInt(const QString& programFolder, const QString& section, const QString& key, int value) {
    iniWrite(configPath(programFolder), section, key, QString::number(value));
}

} // namespace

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
    return StartupResult::ShowLogin;
}

QString folderLockFailedMessage(const QString& lockPath) {
    return QStringLiteral("无法锁定程序文件夹的锁文件 ") + QDir::toNativeSeparators(lockPath) +
           QStringLiteral(
               "\r\n它应是一个可以打开的普通文件(不是文件夹或链接)。为免两个程序同时改写数据,"
               "程序不能启动");
}

void loadColours(Session& session) {
    session.backgroundColour = readNumber(session.programFolder, QStringLiteral("ys1"),
                                          QStringLiteral("ys1"), {0, kColourRange});
    session.textColour = readNumber(session.programFolder, QStringLiteral("ys2"),
                                    QStringLiteral("ys2"), {16777215, kColourRange});
}

QString loginCaption(Session& session) {
    TableEngine& engine = session.engine;
    if (engine.isOpen(kUsersAlias)) {
        const QString previous = engine.currentAlias();
        engine.setCurrent(kUsersAlias);
        QString unitName;
        if (engine.recordCount() > 0) {
            engine.first();
            unitName = engine.read(users::b).toString();
        }
        if (!previous.isEmpty())
            engine.setCurrent(previous);
        if (!unitName.isEmpty())
            return unitName + QStringLiteral("Veltrane");
    }
    return kStoredLoginCaption;
}

WindowGeometry loginGeometry(const QString& programFolder) {
    WindowGeometry g;
    g.left = readNumber(programFolder, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"),
                        {100, kWindowPlaceRange});
    g.top = readNumber(programFolder, QStringLiteral("q窗口d"), QStringLiteral("q窗口.d"),
                       {100, kWindowPlaceRange});
    g.width = readNumber(programFolder, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"),
                         {454, kWindowSizeRange});
    g.height = readNumber(programFolder, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"),
                          {404, kWindowSizeRange});
    return g;
}

void saveLoginPosition(const QString& programFolder, int left, int top) {
    writeInt(programFolder, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"), left);
    writeInt(programFolder, QStringLiteral("q窗口d"), QStringLiteral("q窗口.d"), top);
}

void saveLoginGeometry(const QString& programFolder, const WindowGeometry& geometry) {
    writeInt(programFolder, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"), geometry.width);
    writeInt(programFolder, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"), geometry.height);
    saveLoginPosition(programFolder, geometry.left, geometry.top);
}

WindowGeometry mainWindowPosition(const QString& programFolder) {
    WindowGeometry g;
    g.left = readNumber(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"),
                        {0, kWindowPlaceRange});
    g.top = readNumber(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"),
                       {0, kWindowPlaceRange});
    return g;
}

void saveMainWindowPosition(const QString& programFolder, int left, int top) {
    writeInt(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"), left);
    writeInt(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), top);
}

} // namespace vt
