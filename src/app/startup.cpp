#include "app/startup.h"

#include "app/session.h"
#include "backup/restore_swap.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "store/users_table.h"

#include <QDir>
#include <algorithm>
#include <limits>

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

// A number of peizi.ini as an int; values beyond the int range are held at its ends.
int readInt(const QString& programFolder, const QString& section, const QString& key,
            const QString& defaultValue) {
    const double value =
        textToNumber(iniRead(configPath(programFolder), section, key, defaultValue));
    return int(std::clamp(value, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

void writeInt(const QString& programFolder, const QString& section, const QString& key, int value) {
    iniWrite(configPath(programFolder), section, key, QString::number(value));
}

} // namespace

StartupResult startProgram(Session& session, InstanceLock& lock, Dialogs& dialogs) {
    // A lock that cannot be made at all leaves the run unguarded: acquire() is true then.
    if (!lock.acquire()) {
        dialogs.inform(kAlreadyRunningMessage);
        return StartupResult::End;
    }
    // The machine-wide lock is per user; this one keeps a second user (or a copy started with
    // another runtime folder) off the same program folder.
    session.folderLock =
        std::make_unique<InstanceLock>(folderLockPath(session.programFolder), LockSharing::AnyUser);
    if (!session.folderLock->acquire()) {
        dialogs.inform(kAlreadyRunningMessage);
        return StartupResult::End;
    }
    // A restore that a crash cut short is finished (all nine files new, or all old) before any
    // table is opened; one that cannot be finished now is tried again at the next start.
    finishPendingRestore(session.programFolder);

    if (fileExists(session.file(kUsersFile))) {
        // A table that cannot be opened even after deciphering is not reported here.
        openUsersTable(session.engine, session.programFolder);
    } else {
        // First run: the users table is made by the first login.
        if (!dialogs.askYesNoWarning(kTermsText, kTermsTitle))
            return StartupResult::End;
        dialogs.inform(kFirstRunHint, kFirstRunHintTitle);
    }

    loadColours(session);
    return StartupResult::ShowLogin;
}

void loadColours(Session& session) {
    session.backgroundColour = readInt(session.programFolder, QStringLiteral("ys1"),
                                       QStringLiteral("ys1"), QStringLiteral("0"));
    session.textColour = readInt(session.programFolder, QStringLiteral("ys2"),
                                 QStringLiteral("ys2"), QStringLiteral("16777215"));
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
    g.left = readInt(programFolder, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"),
                     QStringLiteral("100"));
    g.top = readInt(programFolder, QStringLiteral("q窗口d"), QStringLiteral("q窗口.d"),
                    QStringLiteral("100"));
    g.width = readInt(programFolder, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"),
                      QStringLiteral("454"));
    g.height = readInt(programFolder, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"),
                       QStringLiteral("404"));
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
    g.left = readInt(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"), QString());
    g.top = readInt(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), QString());
    return g;
}

void saveMainWindowPosition(const QString& programFolder, int left, int top) {
    writeInt(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"), left);
    writeInt(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), top);
}

} // namespace vt
