// A second process for the lock tests. A forked child shares its parent's memory image, SQLite's
// own record of the locks it holds included, so only a process started afresh shows what another
// copy of the program would meet. The exit code tells what happened:
//
//   lock_probe read FILE...
//       every FILE is opened read-only with SQLite and its schema read: 0 when every one could be
//       read, 1 when every one was locked, 2 otherwise (mixed, or another failure).
//   lock_probe start PROGRAM_FOLDER MACHINE_LOCK_FILE
//       runs the program's startup in PROGRAM_FOLDER with its own machine-wide lock file (as
//       another user would): 0 when it reaches the login, 1 when it is refused with "该程序已经在
//       运行", 3 when it is refused because the folder's lock cannot be taken, 2 otherwise.

#include "app/startup.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "session/session.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

namespace {

enum Outcome { Readable = 0, Locked = 1, Other = 2, LockUnavailable = 3 };

Outcome readWithSqlite(const QString& path) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc == SQLITE_OK)
        return Readable;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Locked : Other;
}

int probeRead(const QStringList& files) {
    int readable = 0;
    int locked = 0;
    for (const QString& file : files) {
        const Outcome outcome = readWithSqlite(file);
        readable += outcome == Readable;
        locked += outcome == Locked;
    }
    if (readable == files.size())
        return Readable;
    return locked == files.size() ? Locked : Other;
}

int probeStart(const QString& programFolder, const QString& machineLock) {
    vt::Session session;
    session.programFolder = programFolder;
    vt::InstanceLock lock(machineLock);
    vt::ScriptedDialogs dialogs;
    dialogs.answerYes(); // the terms of use, on a first run
    if (vt::startProgram(session, lock, dialogs) == vt::StartupResult::ShowLogin)
        return Readable;
    const auto calls = dialogs.calls();
    if (calls.size() != 1)
        return Other;
    if (calls.at(0).text == vt::kAlreadyRunningMessage)
        return Locked;
    const QString folderLock = vt::folderLockPath(programFolder);
    return calls.at(0).text == vt::folderLockFailedMessage(folderLock) ? LockUnavailable : Other;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == QStringLiteral("read"))
        return probeRead(args.mid(1));
    if (args.size() == 3 && args.at(0) == QStringLiteral("start"))
        return probeStart(args.at(1), args.at(2));
    return Other;
}
