// The counter's commands: the refresh, the commands that open the customer and payment windows,
// cancel a payment, set up village groups and print the page shown, and the tree's events that
// choose the customer they work on.
#include "ui/controllers/counter_controller.h"

#include "app/ledger_cursor.h"
#include "billing/bill_sheet.h"
#include "billing/late_fee.h"
#include "billing/payment.h"
#include "billing/receipt_copy.h"
#include "customers/customer_records.h"
#include "platform/clock.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/tree_cache.h"
#include "ui/customer_window.h"
#include "ui/grid/sheet_printing.h"
#include "ui/payment_window.h"
#include "ui/print_support.h"

#include <QPrinter>

namespace vt {

namespace {

const QString kNoPaymentCustomer = QStringLiteral("您还没有选中待交费用户");
const QString kNoReadingCustomer = QStringLiteral("您还没有选中待抄表的用户");
const QString kNoModifyCustomer = QStringLiteral("您还没有选中待修改的用户");
const QString kNoDeleteCustomer = QStringLiteral("您还没有选中待删除的用户");
const QString kNoInsertCustomer = QStringLiteral("您还没有选中要在其前面插入新用户的用户");
const QString kVillageHasCustomers = QStringLiteral("目前该村名下尚有用户,暂不能删除");

} // namespace

// ---- commands ----

CounterController::CounterController(MainWindowHost& host) : Controller(host) {
    on(CommandId::Refresh, [this](CommandPlace) { host_.refreshMainWindow(); });
    on(CommandId::SetVillageGroup, [this](CommandPlace) { addVillageGroupCommand(); });
    on(CommandId::AddCustomer,
       [this](CommandPlace) { openCustomerWindow(WindowMode::Add, host_.dialogParent()); });
    on(CommandId::ModifyCustomer, [this](CommandPlace place) { modifyCommand(place); });
    on(CommandId::DeleteCustomer, [this](CommandPlace) { deleteCommand(); });
    on(CommandId::MonthReading, [this](CommandPlace place) { monthReading(place); });
    on(CommandId::Payment, [this](CommandPlace place) { openPaymentWindow(place); });
    on(CommandId::FindCustomer, [this](CommandPlace) { findCommand(); });
    on(CommandId::InsertCustomer, [this](CommandPlace) { insertCommand(); });
    on(CommandId::CancelPayment, [this](CommandPlace) { cancelPaymentCommand(); });
    on(CommandId::ReceiptCopy, [this](CommandPlace) { receiptCopyCommand(); });
    on(CommandId::RemoveVillage, [this](CommandPlace) { removeVillageCommand(); });
    on(CommandId::PrintSetup, [this](CommandPlace) { printSetupCommand(); });
    on(CommandId::PrintStart, [this](CommandPlace) { printStartCommand(); });
}

// ---- the tree's events ----

void CounterController::onTreeChosen(int value) {
    host_.showGrid();
    if (value == -1) {
        host_.blankFeePreview();
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    if (value > 0)
        host_.selectCustomer(value);
}

void CounterController::onTreeActivated(int value) {
    if (value <= 0)
        return;
    host_.selectCustomer(value);
    openPaymentWindow(CommandPlace::Menu);
}

void CounterController::onTreeContext(int value) {
    // The chosen command works on the clicked customer; the return position stays.
    if (value <= 0)
        return;
    ledger_.moveTo(value);
    host_.showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    host_.showFeePreview();
}

// ---- the payment window ----

void CounterController::openPaymentWindow(CommandPlace place) {
    TableEngine& engine = session_.engine;
    ledger_.select();
    if (place == CommandPlace::TreeMenu)
        session_.returnPosition = engine.recordNumber();
    engine.goTo(host_.selectedTreeValue());
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoPaymentCustomer);
        return;
    }
    session_.windowMode = WindowMode::Payment;
    PaymentWindow window(session_, dialogs_, clock_, host_.dialogParent());
    QObject::connect(&window, &PaymentWindow::paymentPosted, &window,
                     [this](const Sheet& receipt) { host_.showSheet(receipt); });
    window.exec();
}

void CounterController::cancelPaymentCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoPaymentCustomer);
        return;
    }
    cancelPayment(session_, ledger_.current(), dialogs_, clock_);
    host_.showCurrentCustomer();
}

void CounterController::receiptCopyCommand() {
    ledger_.select();
    const ReceiptCopyOutcome outcome = receiptCopy(session_, ledger_.current(), dialogs_, clock_);
    if (outcome.result != ReceiptCopyOutcome::Result::LaidOut)
        return;
    // Shown where the receipt was, and straight on to paper (or a PDF) through the preview.
    host_.showSheet(outcome.copy);
    printShownSheet();
}

// ---- the customer window ----

void CounterController::openCustomerWindow(WindowMode mode, QWidget* owner) {
    session_.windowMode = mode;
    session_.customerListChange = Session::CustomerListChange::None;
    {
        CustomerWindow window(session_, dialogs_, clock_, mode, owner);
        QObject::connect(&window, &CustomerWindow::villageAdded, &window,
                         [this](const QString& name) { host_.addVillageItem(name); });
        QObject::connect(&window, &CustomerWindow::searchListReady, &window,
                         [this] { showSearchList(); });
        window.exec();
    }
    // However the window was left, the main window shows the return position again.
    host_.refreshMainWindow();
}

void CounterController::monthReading(CommandPlace) {
    TableEngine& engine = session_.engine;
    ledger_.moveTo(host_.selectedTreeValue());
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoReadingCustomer);
        return;
    }
    session_.returnPosition = engine.recordNumber();
    openCustomerWindow(WindowMode::Reading, host_.dialogParent());
}

void CounterController::modifyCommand(CommandPlace place) {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoModifyCustomer);
        return;
    }
    if (place == CommandPlace::TreeMenu)
        session_.returnPosition = session_.engine.recordNumber();
    openCustomerWindow(WindowMode::Modify, host_.dialogParent());
}

void CounterController::deleteCommand() {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoDeleteCustomer);
        return;
    }
    host_.hidePreview();
    openCustomerWindow(WindowMode::Delete, host_.dialogParent());
}

void CounterController::findCommand() {
    host_.hidePreview();
    openCustomerWindow(WindowMode::Search, host_.dialogParent());
}

void CounterController::insertCommand() {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoInsertCustomer);
        return;
    }
    const QModelIndex parent = host_.selectedTreeItem().parent();
    session_.insertionVillage = parent.isValid() ? parent.data().toString() : QString();
    // The insert mode's window has no owner.
    openCustomerWindow(WindowMode::Insert, nullptr);
}

void CounterController::showSearchList() {
    // The search results are a plain list of the table browser.
    host_.openReminderList(WindowMode::Search);
}

// ---- village groups ----

void CounterController::addVillageGroupCommand() {
    if (const std::optional<QString> name = addVillageGroup(session_, dialogs_))
        host_.addVillageItem(*name);
}

void CounterController::removeVillageCommand() {
    const QModelIndex item = host_.selectedTreeItem();
    if (!item.isValid())
        return;
    if (item.model()->rowCount(item) > 0 || item.parent().isValid()) {
        dialogs_.inform(kVillageHasCustomers);
        return;
    }
    if (!removeVillageGroup(session_, item.data().toString()))
        return;
    host_.removeTreeItem(item);
    saveTreeCache();
}

void CounterController::saveTreeCache() {
    writeTreeCache(session_.file(kTreeCacheFile), host_.treeItems());
}

// ---- printing the page shown ----

void CounterController::printSetupCommand() {
    PrintSupport::pageSetup(host_.dialogParent(), host_.printer());
}

void CounterController::printStartCommand() {
    host_.printer();
    if (const auto chart = host_.shownChartPrinting()) {
        PrintSupport::printWithPreview(host_.dialogParent(), host_.printer(), chart);
        return;
    }
    if (!host_.reportShown()) {
        printShownSheet();
    } else {
        const QString text = host_.reportText();
        const QFont font = host_.reportFont();
        PrintSupport::printWithPreview(
            host_.dialogParent(), host_.printer(),
            [text, font](QPrinter& printer) { printText(printer, text, font); });
    }
}

void CounterController::printShownSheet() {
    // Paper is white: the screen's text colour prints as black ink, other colours stay.
    Sheet sheet = host_.gridSheet();
    for (int row = 1; row <= sheet.rows(); ++row)
        for (int column = 1; column <= sheet.columns(); ++column) {
            SheetCell& cell = sheet.cell(row, column);
            if (cell.textColour == session_.textColour || cell.textColour == kSearchHintColour)
                cell.textColour.reset();
        }
    const SheetPrintOptions options = sheetPrintOptions(session_.printSettings, true);
    PrintSupport::printWithPreview(
        host_.dialogParent(), host_.printer(),
        [sheet, options](QPrinter& printer) { printSheet(printer, sheet, options); });
}

} // namespace vt
