// The main window's batch commands: the price adjustment, the account-manager change and the
// new-year carry-over over the whole ledger, and replacing a meter and cancelling a reading on
// the customer chosen in the tree.
#include "billing/batch_operations.h"
#include "billing/late_fee.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/operation_progress.h"

namespace vt {

namespace {

// The handlers pass the session, the dialogs and the clock to a billing function and then redraw
// the preview from the shared ledger cursor. The price adjustment and the manager change first put
// that cursor back on session_.returnPosition; the carry-over and the two customer commands redraw
// whichever record is current. Those two customer commands refuse to start unless the cursor
// stands on a customer.
const QString kNoCustomerChosen = QStringLiteral("您未选中任何用户");

} // namespace

void MainWindow::registerBatchHandlers() {
    const auto on = [this](CommandId id, CommandHandler handler) {
        setCommandHandler(id, std::move(handler));
    };
    on(CommandId::AdjustPrices, [this](CommandPlace) { adjustPricesCommand(); });
    on(CommandId::ChangeAccountManager, [this](CommandPlace) { changeAccountManagerCommand(); });
    on(CommandId::NewYearCarryOver, [this](CommandPlace) { newYearCarryOverCommand(); });
    on(CommandId::ReplaceMeter, [this](CommandPlace) { replaceMeterCommand(); });
    on(CommandId::CancelReading, [this](CommandPlace) { cancelReadingCommand(); });
}

void MainWindow::showReturnPosition() {
    ledger_.moveTo(session_.returnPosition);
    showCurrentCustomer();
    selectTreeValue(session_.returnPosition);
}

void MainWindow::showCurrentCustomer() {
    // select() runs before current() is read, so the late fee and the preview both come from the
    // ledger's record and not from whatever a command worked on last.
    ledger_.select();
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
}

void MainWindow::adjustPricesCommand() {
    OperationProgress progress(this, QStringLiteral("价格调整"));
    adjustPrices(session_, dialogs_, clock_, progress.callback());
    showReturnPosition();
}

void MainWindow::changeAccountManagerCommand() {
    OperationProgress progress(this, QStringLiteral("管户变更"));
    changeAccountManager(session_, dialogs_, clock_, progress.callback());
    showReturnPosition();
}

void MainWindow::newYearCarryOverCommand() {
    grid_->hide();
    lateFee_->hide();
    hide();
    {
        // The inner block destroys the progress object before show(), so it is gone by the time
        // the window comes back.
        OperationProgress progress(this, QStringLiteral("新年结转"));
        newYearCarryOver(session_, dialogs_, clock_, progress.callback());
    }
    show();
    grid_->show();
    lateFee_->show();
    showCurrentCustomer();
}

void MainWindow::replaceMeterCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    // A replacement that ends in anything but Done leaves the preview as it stands;
    // cancelReadingCommand redraws whatever the outcome.
    if (replaceMeter(session_, ledger_.current(), dialogs_, clock_) == BatchResult::Done)
        showCurrentCustomer();
}

void MainWindow::cancelReadingCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    cancelReading(session_, ledger_.current(), dialogs_, clock_);
    showCurrentCustomer();
}

} // namespace vt
