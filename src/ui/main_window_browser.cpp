// The main window's side of the table browser: the lists it opens the browser on and the
// reordering of customers (修改 ID).
#include "customers/id_reorder.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/main_window.h"
#include "ui/print_preview_window.h"
#include "ui/table_browser.h"

namespace vt {

void MainWindow::registerBrowserHandlers() {
    setCommandHandler(CommandId::ModifyId, [this](CommandPlace) { modifyIdCommand(); });
}

void MainWindow::openReminderList(WindowMode mode) {
    const WindowMode previous = session_.windowMode;
    session_.windowMode = mode;
    // The owing and prepaid lists hide the button that opened them.
    if (mode == WindowMode::OwingList)
        owing_->hide();
    else if (mode == WindowMode::PrepaidList)
        prepaid_->hide();
    {
        TableBrowser browser(session_, dialogs_, this, banner_ ? banner_->height() : 0);
        connect(&browser, &TableBrowser::ledgerReordered, this, [this] { refreshMainWindow(); });
        browser.setPrintTableHandler(
            [this](TableBrowser& b) { buildPrintTable(b, session_, clock_); });
        browser.exec();
    }
    ledger_.select();
    session_.windowMode = previous;
}

void MainWindow::modifyIdCommand() {
    if (!openIdReorder(session_, dialogs_))
        return;
    nextPage_->hide();
    openReminderList(WindowMode::IdReorder);
}

} // namespace vt
