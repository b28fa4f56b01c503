#include "backup/restore_data.h"

#include "app/print_settings.h"
#include "app/startup.h"
#include "backup/backup_archive.h"
#include "backup/progress_stop.h"
#include "backup/restore_swap.h"
#include "backup/safety_archive.h"
#include "backup/tables_aside.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/search_index.h"
#include "store/users_table.h"

#include <QDir>

namespace vt {

namespace {

// Why a table of the scratch folder did not open.
ArchiveCheck tableFault(const QString& kvrPath) {
    return isEnciphered(kvrPath) ? ArchiveCheck::OtherPassword : ArchiveCheck::TablesBroken;
}

// Tries the archive's users table and ledger in `scratch`, where its members lie; the users
// table's settings into `settings`.
ArchiveCheck tryTables(const QString& scratch, std::optional<UsersSettings>& settings) {
    TableEngine engine;
    ArchiveCheck check = ArchiveCheck::Sound;
    if (!openUsersTable(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kUsersFile));
    else if (settings = readUsersSettings(engine); !openLedger(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kLedgerFile));
    engine.closeAll();
    return check;
}

} // namespace

CheckedArchive checkBackupArchive(const QString& archivePath, const QString& programFolder,
                                  const ProgressCallback& progress) {
    CheckedArchive result;
    const std::optional<QByteArray> bytes = readWholeFile(archivePath);
    if (!bytes)
        return result;
    ProgressStop watch(progress);
    std::optional<QList<QByteArray>> members = unpackArchive(*bytes, watch.callback());
    if (watch.stopped())
        result.check = ArchiveCheck::Stopped;
    if (!members)
        return result;

    const QString scratch = QDir(programFolder).filePath(kRestoreCheckFolder);
    if (!removeTree(scratch) || !QDir().mkpath(scratch)) {
        result.check = ArchiveCheck::TablesBroken;
        return result;
    }
    bool written = true;
    for (qsizetype i = 0; i < kArchiveMembers.size() && written; ++i)
        written = writeFileAtomic(QDir(scratch).filePath(kArchiveMembers[i]), (*members)[i]);
    result.check = written ? tryTables(scratch, result.settings) : ArchiveCheck::TablesBroken;
    removeTree(scratch);
    if (result.check == ArchiveCheck::Sound)
        result.members = std::move(*members);
    return result;
}

void reloadRestoredState(Session& session, const std::optional<UsersSettings>& settings) {
    session.logText = loadLog(session.programFolder);
    loadColours(session);
    session.printSettings = readPrintSettings(session.programFolder);
    applyUsersSettings(session, settings);
}

RestoreResult restoreFromBackup(Session& session, Dialogs& dialogs, const Clock& clock,
                                const ProgressCallback& progress) {
    if (!dialogs.askYesNo(kRestoreQuestion)) {
        dialogs.inform(kRestoreDeclinedMessage);
        return RestoreResult::Declined;
    }
    const QString path = dialogs.openFile(kBackupOpenCaption, kBackupFilter);
    if (path.isEmpty())
        return RestoreResult::Cancelled;

    const CheckedArchive checked = checkBackupArchive(path, session.programFolder, progress);
    switch (checked.check) {
    case ArchiveCheck::Sound:
        break;
    case ArchiveCheck::Stopped:
        return RestoreResult::Cancelled;
    case ArchiveCheck::NotAnArchive:
        dialogs.warn(kNotAnArchiveMessage);
        return RestoreResult::Refused;
    case ArchiveCheck::OtherPassword:
        dialogs.warn(kOtherPasswordMessage);
        return RestoreResult::Refused;
    case ArchiveCheck::TablesBroken:
        dialogs.warn(kArchiveTablesBrokenMessage);
        return RestoreResult::Refused;
    }

    // The current data first, so that a restore of the wrong archive can be undone.
    ProgressStop watch(progress);
    const std::optional<QString> safety =
        writeSafetyArchive(session, QStringLiteral("恢复数据"), clock, watch.callback());
    if (watch.stopped())
        return RestoreResult::Cancelled;
    if (!safety) {
        dialogs.warn(kRestoreSafetyFailedMessage);
        return RestoreResult::Refused;
    }

    // The undo copies and the search lists belong to the data about to go. They go first, so
    // that a crash once the new data is in never finds them beside it: an undo copy of the old
    // data put back over the restored record would mix the two. (A swap that fails costs the
    // undo of the last reading and payment, never data.)
    removeTree(session.file(kReadingUndoFolder));
    removeTree(session.file(kPaymentUndoFolder));
    removeFile(session.file(kNameIndexFile));
    removeFile(session.file(kNumberIndexFile));
    syncFolder(session.programFolder);

    TablesAside aside(session);
    session.engine.closeAll();
    if (!swapInMembers(session.programFolder, checked.members)) {
        aside.restore();
        dialogs.warn(kRestoreFailedMessage);
        return RestoreResult::Refused;
    }
    reloadRestoredState(session, checked.settings);

    // The restored data is the program folder's own: a backup viewed before is no longer shown.
    session.showingBackup = false;
    session.viewedBackupName.clear();
    removeTree(session.file(QStringLiteral("temp")));
    aside.restore();
    TableEngine& engine = session.engine;
    if (!engine.isOpen(kLedgerAlias) && openLedger(engine, session.programFolder))
        engine.goTo(aside.ledgerRecord());
    if (!engine.isOpen(kLedgerAlias)) {
        dialogs.warn(kRestoredNotOpenedMessage);
        return RestoreResult::RestoredNotOpened;
    }
    engine.setCurrent(kLedgerAlias);
    dialogs.inform(kRestoredMessage + QStringLiteral("\n恢复前的数据已备份在 ") +
                   safetyArchivePlace(*safety));
    return RestoreResult::Restored;
}

} // namespace vt
