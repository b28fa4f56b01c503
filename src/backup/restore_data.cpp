#include "backup/restore_data.h"

#include "backup/backup_archive.h"
#include "backup/restore_swap.h"
#include "backup/safety_archive.h"
#include "backup/tables_aside.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/search_index.h"
#include "store/users_table.h"

#include <QDir>

namespace vt {

namespace {

// Why a table of the scratch folder did not open.
ArchiveCheck tableFault(const QString& kvrPath) {
    return isEnciphered(kvrPath) ? ArchiveCheck::OtherPassword : ArchiveCheck::TablesBroken;
}

// Tries the archive's users table and ledger in `scratch`, where its members lie.
ArchiveCheck tryTables(const QString& scratch) {
    TableEngine engine;
    ArchiveCheck check = ArchiveCheck::Sound;
    if (!openUsersTable(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kUsersFile));
    else if (!openLedger(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kLedgerFile));
    engine.closeAll();
    return check;
}

} // namespace

CheckedArchive checkBackupArchive(const QString& archivePath, const QString& programFolder) {
    CheckedArchive result;
    const std::optional<QByteArray> bytes = readWholeFile(archivePath);
    if (!bytes)
        return result;
    std::optional<QList<QByteArray>> members = unpackArchive(*bytes);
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
    result.check = written ? tryTables(scratch) : ArchiveCheck::TablesBroken;
    removeTree(scratch);
    if (result.check == ArchiveCheck::Sound)
        result.members = std::move(*members);
    return result;
}

RestoreResult restoreFromBackup(Session& session, Dialogs& dialogs, const Clock& clock) {
    if (!dialogs.askYesNo(kRestoreQuestion)) {
        dialogs.inform(kRestoreDeclinedMessage);
        return RestoreResult::Declined;
    }
    const QString path = dialogs.openFile(kBackupOpenCaption, kBackupFilter);
    if (path.isEmpty())
        return RestoreResult::Cancelled;

    const CheckedArchive checked = checkBackupArchive(path, session.programFolder);
    switch (checked.check) {
    case ArchiveCheck::Sound:
        break;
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
    const std::optional<QString> safety =
        writeSafetyArchive(session, QStringLiteral("恢复数据"), clock);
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
