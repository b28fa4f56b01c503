// The main window's backup commands: the temporary and the removable-drive backup, viewing an
// archive read-only (history mode), and the restore of an archive over the current data.
#include "app/main_preparation.h"
#include "app/session.h"
#include "backup/drive_backup.h"
#include "backup/restore_data.h"
#include "backup/temporary_backup.h"
#include "backup/view_history.h"
#include "customers/village_tree.h"
#include "store/customer_ledger.h"
#include "ui/main_window.h"

namespace vt {

void MainWindow::registerBackupHandlers() {
    setCommandHandler(CommandId::TemporaryBackup, [this](CommandPlace) {
        temporaryBackup(session_, treeContent(), dialogs_, clock_);
    });
    setCommandHandler(CommandId::DriveBackup, [this](CommandPlace) {
        removableDriveBackup(session_, treeContent(), dialogs_, clock_, findRemovableDrives);
    });
    setCommandHandler(CommandId::RestoreData, [this](CommandPlace) {
        const RestoreResult result = restoreFromBackup(session_, dialogs_, clock_);
        if (result != RestoreResult::Restored && result != RestoreResult::RestoredNotOpened)
            return;
        // The tree and the search lists of the data that is gone are built anew.
        searchLists_.clear();
        if (session_.engine.isOpen(kLedgerAlias)) {
            const int record = session_.engine.recordNumber();
            setTreeItems(loadOrBuildVillageTree(session_));
            session_.returnPosition = record;
            showReturnPosition();
        } else {
            setTreeItems({});
        }
        setWindowTitle(mainWindowCaption(session_));
        updateCommandStates();
    });
    setCommandHandler(CommandId::ViewBackup, [this](CommandPlace) {
        if (viewHistory(session_, dialogs_) != ViewResult::Viewing)
            return;
        // The viewed ledger's own tree and search lists; no customer current yet.
        searchLists_.clear();
        setTreeItems(viewTree(session_));
        session_.returnPosition = 0;
        showReturnPosition();
        setWindowTitle(mainWindowCaption(session_) + QStringLiteral(" —— 查阅备份数据(只读) ") +
                       session_.viewedBackupName);
        updateCommandStates();
    });
}

} // namespace vt
