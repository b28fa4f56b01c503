// The batch commands: the price adjustment, the account-manager change and the new-year
// carry-over over the whole ledger, and replacing a meter and cancelling a reading on the
// customer chosen in the tree.
#include "ui/controllers/batch_controller.h"

#include "app/ledger_cursor.h"
#include "billing/batch_operations.h"
#include "platform/dialogs.h"
#include "ui/operation_progress.h"

namespace vt {

BatchController::BatchController(MainWindowHost& host) : Controller(host) {
    on(CommandId::AdjustPrices, [this](CommandPlace) { adjustPricesCommand(); });
    on(CommandId::ChangeAccountManager, [this](CommandPlace) { changeAccountManagerCommand(); });
    on(CommandId::NewYearCarryOver, [this](CommandPlace) { newYearCarryOverCommand(); });
    on(CommandId::ReplaceMeter, [this](CommandPlace) { replaceMeterCommand(); });
    on(CommandId::CancelReading, [this](CommandPlace) { cancelReadingCommand(); });
}

void BatchController::adjustPricesCommand() {
    OperationProgress progress(host_.dialogParent(), QStringLiteral("价格调整"));
    adjustPrices(session_, dialogs_, clock_, progress.callback());
    host_.showReturnPosition();
}

void BatchController::changeAccountManagerCommand() {
    OperationProgress progress(host_.dialogParent(), QStringLiteral("管户变更"));
    changeAccountManager(session_, dialogs_, clock_, progress.callback());
    host_.showReturnPosition();
}

void BatchController::newYearCarryOverCommand() {
    host_.runHidden([this] {
        OperationProgress progress(host_.dialogParent(), QStringLiteral("新年结转"));
        newYearCarryOver(session_, dialogs_, clock_, progress.callback());
    });
    host_.showCurrentCustomer();
}

void BatchController::replaceMeterCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    if (replaceMeter(session_, ledger_.current(), dialogs_, clock_) == BatchResult::Done)
        host_.showCurrentCustomer();
}

void BatchController::cancelReadingCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    cancelReading(session_, ledger_.current(), dialogs_, clock_);
    host_.showCurrentCustomer();
}

} // namespace vt
