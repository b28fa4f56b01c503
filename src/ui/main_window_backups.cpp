// The main window's backup commands: the temporary and the removable-drive backup, viewing an
// archive read-only (history mode), and the restore of an archive over the current data. Each
// shows a progress dialog with "取消" once its archive work has taken a second.
#include "app/main_preparation.h"
#include "backup/drive_backup.h"
#include "backup/restore_data.h"
#include "backup/temporary_backup.h"
#include "backup/view_history.h"
#include "customers/village_tree.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/main_window.h"
#include "ui/operation_progress.h"

namespace vt {

namespace {

const QString kHistoryCaption = QStringLiteral(" —— 查阅备份数据(只读) ");

} // namespace

void MainWindow::registerBackupHandlers() {
    setCommandHandler(CommandId::TemporaryBackup, [this](CommandPlace) {
        OperationProgress progress(this, QStringLiteral("临时备份"));
        temporaryBackup(session_, treeContent(), dialogs_, clock_, progress.callback());
    });
    setCommandHandler(CommandId::DriveBackup, [this](CommandPlace) {
        OperationProgress progress(this, QStringLiteral("U 盘备份"));
        removableDriveBackup(session_, treeContent(), dialogs_, clock_, findRemovableDrives,
                             progress.callback());
    });
    setCommandHandler(CommandId::RestoreData, [this](CommandPlace) {
        RestoreResult result;
        {
            OperationProgress progress(this, QStringLiteral("恢复数据"));
            result = restoreFromBackup(session_, dialogs_, clock_, progress.callback());
        }
        if (result != RestoreResult::Restored && result != RestoreResult::RestoredNotOpened &&
            result != RestoreResult::RestoreUnfinished)
            return;
        // The colours of the restored configuration; the tree and the search lists of the data
        // that is gone are built anew.
        applyColours();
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
        ViewResult result;
        {
            OperationProgress progress(this, QStringLiteral("查阅数据"));
            result = viewHistory(session_, dialogs_, progress.callback());
        }
        if (result != ViewResult::Viewing)
            return;
        // The viewed ledger's own tree and search lists; no customer current yet.
        searchLists_.clear();
        setTreeItems(viewTree(session_));
        session_.returnPosition = 0;
        showReturnPosition();
        setWindowTitle(mainWindowCaption(session_) + kHistoryCaption + session_.viewedBackupName);
        updateCommandStates();
    });
}

} // namespace vt
