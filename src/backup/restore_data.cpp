#include "backup/restore_data.h"

#include "backup/backup_archive.h"
#include "backup/progress_stop.h"
#include "backup/restore_swap.h"
#include "backup/safety_archive.h"
#include "backup/tables_aside.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "session/print_settings.h"
#include "session/program_settings.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "store/search_index.h"
#include "store/table_schema.h"
#include "store/users_table.h"

#include <QDir>
#include <algorithm>

namespace vt {

namespace {

// Why a table of the scratch folder did not open.
ArchiveCheck tableFault(const QString& kvrPath) {
    return isEnciphered(kvrPath) ? ArchiveCheck::OtherPassword : ArchiveCheck::TablesBroken;
}

// Tries the archive's users table and ledger in `scratch`, where its members lie (opening them
// deciphers them there), then checks what they hold; the users table's settings into `settings`.
ArchiveCheck tryTables(const QString& scratch, std::optional<UsersSettings>& settings) {
    TableEngine engine;
    ArchiveCheck check = ArchiveCheck::Sound;
    if (!openUsersTable(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kUsersFile));
    else if (settings = readUsersSettings(engine); !openLedger(engine, scratch))
        check = tableFault(QDir(scratch).filePath(kLedgerFile));
    engine.closeAll();
    if (check == ArchiveCheck::Sound && !ownTables(scratch))
        check = ArchiveCheck::ForeignTables;
    return check;
}

bool sameField(const FieldDef& a, const FieldDef& b) {
    return a.name == b.name && a.type == b.type && a.width == b.width;
}

bool sameLayout(const FieldList& a, const FieldList& b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), sameField);
}

// The ledger's layout, or an older one that prepareLedger upgrades: fewer fields, in any order,
// each named and typed as the ledger's field of that name.
bool isLedgerLayout(const FieldList& fields) {
    const FieldList current = ledgerFields();
    if (fields.size() >= current.size())
        return sameLayout(fields, current);
    return std::all_of(fields.cbegin(), fields.cend(), [&](const FieldDef& field) {
        return std::any_of(current.cbegin(), current.cend(), [&](const FieldDef& own) {
            return own.name == field.name && own.type == field.type;
        });
    });
}

// A "编号.txt" member below the number in use gives way to it: a receipt number once handed out
// is never handed out again, whatever archive comes back.
void keepReceiptNumber(QList<QByteArray>& members, const QString& programFolder) {
    const qsizetype member = kArchiveMembers.indexOf(kReceiptNumberFile);
    const qint64 inUse = readReceiptNumber(programFolder);
    if (receiptNumberOf(members[member]) < inUse)
        members[member] = receiptNumberContent(inUse);
}

} // namespace

bool ownTables(const QString& folder) {
    const std::optional<FieldList> users = ownPairFields(QDir(folder).filePath(kUsersFile));
    const std::optional<FieldList> ledger = ownPairFields(QDir(folder).filePath(kLedgerFile));
    return users && sameLayout(*users, usersFields()) && ledger && isLedgerLayout(*ledger);
}

QString archiveRefusal(ArchiveCheck check) {
    switch (check) {
    case ArchiveCheck::OtherPassword:
        return kOtherPasswordMessage;
    case ArchiveCheck::TablesBroken:
        return kArchiveTablesBrokenMessage;
    case ArchiveCheck::ForeignTables:
        return kForeignTablesMessage;
    case ArchiveCheck::NotAnArchive:
    case ArchiveCheck::Sound:
    case ArchiveCheck::Stopped:
        break;
    }
    return kNotAnArchiveMessage;
}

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
    loadReadingVolumeCheck(session);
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
    if (checked.check == ArchiveCheck::Stopped)
        return RestoreResult::Cancelled;
    if (checked.check != ArchiveCheck::Sound) {
        dialogs.warn(archiveRefusal(checked.check));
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
    // data put back over the restored record would mix the two. Each undo folder is moved aside
    // in one step (a crash leaves no part of a copy) and comes back when the swap fails; the
    // search lists are built again when missing. (A crash before the swap is decided costs the
    // undo of the last reading and payment, never data.)
    const QStringList undoFolders{session.file(kReadingUndoFolder),
                                  session.file(kPaymentUndoFolder)};
    const auto putUndoCopiesBack = [&] {
        for (const QString& folder : undoFolders)
            putTreeBack(folder);
    };
    if (!moveTreeAside(undoFolders.at(0)) || !moveTreeAside(undoFolders.at(1)) ||
        !removeFile(session.file(kNameIndexFile)) || !removeFile(session.file(kNumberIndexFile)) ||
        !syncFolder(session.programFolder)) {
        putUndoCopiesBack();
        dialogs.warn(kRestoreFailedMessage);
        return RestoreResult::Refused;
    }

    QList<QByteArray> members = checked.members;
    keepReceiptNumber(members, session.programFolder);
    TablesAside aside(session);
    session.engine.closeAll();
    if (!swapInMembers(session.programFolder, members)) {
        // A swap that could go neither forward nor back leaves old and new files side by side
        // until the next start finishes it: nothing of it may be opened meanwhile, and the undo
        // copies stay aside, since the start may yet finish it forward.
        if (restorePending(session.programFolder)) {
            dialogs.warn(kRestoreUnfinishedMessage);
            return RestoreResult::RestoreUnfinished;
        }
        putUndoCopiesBack();
        aside.restore();
        dialogs.warn(kRestoreFailedMessage);
        return RestoreResult::Refused;
    }
    for (const QString& folder : undoFolders)
        removeTree(asideName(folder));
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
    std::ignore = engine.setCurrent(kLedgerAlias); // open, checked above
    dialogs.inform(kRestoredMessage + QStringLiteral("\n恢复前的数据已备份在 ") +
                   safetyArchivePlace(*safety));
    return RestoreResult::Restored;
}

} // namespace vt
