// The backup commands: the temporary and the removable-drive backup, viewing an archive
// read-only (history mode), and the restore of an archive over the current data. Each shows a
// progress dialog with "取消" once its archive work has taken a second.
#include "ui/controllers/backups_controller.h"

#include "app/main_preparation.h"
#include "backup/drive_backup.h"
#include "backup/restore_data.h"
#include "backup/temporary_backup.h"
#include "backup/view_history.h"
#include "customers/village_tree.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/operation_progress.h"

namespace vt {

namespace {

const QString kHistoryCaption = QStringLiteral(" —— 查阅备份数据(只读) ");

} // namespace

BackupsController::BackupsController(MainWindowHost& host) : Controller(host) {
    on(CommandId::TemporaryBackup, [this](CommandPlace) {
        OperationProgress progress(host_.dialogParent(), QStringLiteral("临时备份"));
        temporaryBackup(session_, host_.treeContent(), dialogs_, clock_, progress.callback());
    });
    on(CommandId::DriveBackup, [this](CommandPlace) {
        OperationProgress progress(host_.dialogParent(), QStringLiteral("U 盘备份"));
        removableDriveBackup(session_, host_.treeContent(), dialogs_, clock_, findRemovableDrives,
                             progress.callback());
    });
    on(CommandId::RestoreData, [this](CommandPlace) {
        RestoreResult result;
        {
            OperationProgress progress(host_.dialogParent(), QStringLiteral("恢复数据"));
            result = restoreFromBackup(session_, dialogs_, clock_, progress.callback());
        }
        if (result != RestoreResult::Restored && result != RestoreResult::RestoredNotOpened &&
            result != RestoreResult::RestoreUnfinished)
            return;
        // The colours of the restored configuration; the tree and the search lists of the data
        // that is gone are built anew.
        host_.applyColours();
        host_.clearSearchLists();
        if (session_.engine.isOpen(kLedgerAlias)) {
            const int record = session_.engine.recordNumber();
            host_.setTreeItems(loadOrBuildVillageTree(session_));
            session_.returnPosition = record;
            host_.showReturnPosition();
        } else {
            host_.setTreeItems({});
        }
        host_.setCaption(mainWindowCaption(session_));
        host_.updateCommandStates();
    });
    on(CommandId::ViewBackup, [this](CommandPlace) {
        ViewResult result;
        {
            OperationProgress progress(host_.dialogParent(), QStringLiteral("查阅数据"));
            result = viewHistory(session_, dialogs_, progress.callback());
        }
        if (result != ViewResult::Viewing)
            return;
        // The viewed ledger's own tree and search lists; no customer current yet.
        host_.clearSearchLists();
        host_.setTreeItems(viewTree(session_));
        session_.returnPosition = 0;
        host_.showReturnPosition();
        host_.setCaption(mainWindowCaption(session_) + kHistoryCaption + session_.viewedBackupName);
        host_.updateCommandStates();
    });
}

} // namespace vt
