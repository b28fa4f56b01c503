// The counter's side of the main window: selecting a customer in the tree, the fee preview and
// its two search cells, the refresh, and the commands that open the customer and payment
// windows, cancel a payment, set up village groups and print the page shown.
#include "billing/bill_sheet.h"
#include "billing/late_fee.h"
#include "billing/payment.h"
#include "customers/customer_records.h"
#include "customers/village_tree.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/tree_cache.h"
#include "ui/balloon_tips.h"
#include "ui/colors.h"
#include "ui/customer_window.h"
#include "ui/fitted_text.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/sheet_model.h"
#include "ui/grid/sheet_printing.h"
#include "ui/main_window.h"
#include "ui/payment_window.h"
#include "ui/print_support.h"
#include "ui/report_text_box.h"
#include "ui/village_tree_model.h"

#include <QCoreApplication>

namespace vt {

namespace {

// Tree, grid and menu events move one shared ledger cursor, and the late fee, preview and remarks
// are worked out from the record it stands on. session_.returnPosition is kept apart from that
// cursor: it names the record that a refresh goes back to, so a command that opens a window sets
// it beforehand if the display is to end on another customer. Customer windows all pass through
// openCustomerWindow, which ends in refreshMainWindow; that reopens the ledger and, in
// list-rebuild mode, builds the tree anew. The search cells work on lists filled at the first
// search and cleared at such a rebuild.
const QString kSearchingText = QStringLiteral("正在查找请稍候......");
const QString kLoadingText = QStringLiteral("正在载入数据请稍候......");
const QString kNoCustomerChosen = QStringLiteral("您未选中任何用户");
const QString kNoPaymentCustomer = QStringLiteral("您还没有选中待交费用户");
const QString kNoReadingCustomer = QStringLiteral("您还没有选中待抄表的用户");
const QString kNoModifyCustomer = QStringLiteral("您还没有选中待修改的用户");
const QString kNoDeleteCustomer = QStringLiteral("您还没有选中待删除的用户");
const QString kNoInsertCustomer = QStringLiteral("您还没有选中要在其前面插入新用户的用户");
const QString kVillageHasCustomers = QStringLiteral("目前该村名下尚有用户,暂不能删除");

constexpr int kNameCellRow = 3;
constexpr int kNumberCellRow = 4;
constexpr int kSearchCellColumn = 2;

} // namespace

// ---- commands ----

void MainWindow::registerCounterHandlers() {
    const auto on = [this](CommandId id, CommandHandler handler) {
        setCommandHandler(id, std::move(handler));
    };
    on(CommandId::Refresh, [this](CommandPlace) { refreshMainWindow(); });
    on(CommandId::SetVillageGroup, [this](CommandPlace) { addVillageGroupCommand(); });
    on(CommandId::AddCustomer, [this](CommandPlace) { openCustomerWindow(WindowMode::Add, this); });
    // The place is handed on because a command from the tree's context menu may first have to make
    // the clicked customer the return position.
    on(CommandId::ModifyCustomer, [this](CommandPlace place) { modifyCommand(place); });
    on(CommandId::DeleteCustomer, [this](CommandPlace) { deleteCommand(); });
    on(CommandId::MonthReading, [this](CommandPlace place) { monthReading(place); });
    on(CommandId::Payment, [this](CommandPlace place) { openPaymentWindow(place); });
    on(CommandId::FindCustomer, [this](CommandPlace) { findCommand(); });
    on(CommandId::InsertCustomer, [this](CommandPlace) { insertCommand(); });
    on(CommandId::CancelPayment, [this](CommandPlace) { cancelPaymentCommand(); });
    on(CommandId::RemoveVillage, [this](CommandPlace) { removeVillageCommand(); });
    on(CommandId::PrintSetup, [this](CommandPlace) { printSetupCommand(); });
    on(CommandId::PrintStart, [this](CommandPlace) { printStartCommand(); });

    connect(this, &MainWindow::treeItemChosen, this, &MainWindow::onTreeChosen);
    connect(this, &MainWindow::treeItemActivated, this, &MainWindow::onTreeActivated);
    connect(this, &MainWindow::treeContextRequested, this, &MainWindow::onTreeContext);
    connect(grid_, &GridView::currentCellChanged, this, &MainWindow::onGridCellChanged);
    connect(grid_, &GridView::editingFinished, this, &MainWindow::onGridEdited);
}

// ---- selection and fee preview ----

void MainWindow::selectCustomer(int recordNumber) {
    ledger_.moveTo(recordNumber);
    // Setting the return position here makes the choice last: the next refreshMainWindow comes
    // back to this record.
    session_.returnPosition = recordNumber;
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
}

void MainWindow::showFeePreview() {
    grid_->setSheet(
        feePreviewSheet(session_, ledger_.current(), clock_.now().date(), session_.textColour));
    showRemarks();
}

void MainWindow::showSheet(const Sheet& sheet) {
    grid_->setSheet(sheet);
    report_->hide();
    grid_->show();
    grid_->raise();
    // The late-fee label is raised after the grid, which would otherwise cover it.
    lateFee_->raise();
}

void MainWindow::showLateFee(const LateFee& fee) {
    // A zero or negative fee takes the other branch, which empties the label but does not hide it;
    // the accessible name then falls back to a fixed caption, so the control is never nameless.
    if (fee.fee.isPositive()) {
        lateFee_->setText(fee.explanation);
        // Seven terms at most; a large font is made smaller rather than cut off.
        fitLabelText(lateFee_, surface_->font(), lateFee_->size());
        lateFee_->setAccessibleName(fee.explanation);
        lateFee_->show();
        lateFee_->raise();
        setBalloonTip(lateFee_, kLateFeeExplanationHint);
    } else {
        lateFee_->setText(QString());
        lateFee_->setAccessibleName(QStringLiteral("滞纳金说明"));
    }
}

void MainWindow::showRemarks() {
    // The remark is read from the engine's current record, so off a customer the text is empty and
    // no field is read.
    const QString remark =
        ledger_.onCustomer() ? session_.engine.read(ledger::备2).toString() : QString();
    remarks_->setText(remark);
    remarks_->setAccessibleName(remark.isEmpty() ? QStringLiteral("备注") : remark);
    setBalloonTip(remarks_, remark);
}

void MainWindow::onTreeChosen(int value) {
    showGrid();
    // −1 marks a village: the preview keeps its labels, loses its values, and the user is told
    // that no customer is chosen. A value of 0 only brings the grid back, and a positive value is
    // a record number.
    if (value == -1) {
        Sheet sheet = grid_->sheet();
        blankPreviewValues(sheet);
        grid_->setSheet(sheet);
        dialogs_.inform(kNoCustomerChosen);
        return;
    }
    if (value > 0)
        selectCustomer(value);
}

void MainWindow::onTreeActivated(int value) {
    if (value <= 0)
        return;
    selectCustomer(value);
    // Menu is passed because selectCustomer has already set the return position; with TreeMenu the
    // payment window would take it from the cursor again.
    openPaymentWindow(CommandPlace::Menu);
}

void MainWindow::onTreeContext(int value) {
    // The chosen command works on the clicked customer; the return position stays.
    if (value <= 0)
        return;
    // Unlike selectCustomer, this moves the cursor alone. modifyCommand and openPaymentWindow
    // adopt the record as return position themselves when they are called with
    // CommandPlace::TreeMenu.
    ledger_.moveTo(value);
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
}

// ---- the two search cells ----

void MainWindow::onGridCellChanged(int row, int column) {
    // Only row 3 (name) and row 4 (number) of column 2 are search cells; entering (3, 1) or (5,
    // 2), for instance, changes nothing.
    if (column != kSearchCellColumn || (row != kNameCellRow && row != kNumberCellRow))
        return;
    const QString hint = row == kNameCellRow ? kNameSearchHint : kNumberSearchHint;
    SheetCell cell = grid_->sheet().cell(row, column);
    // The hint is removed only while it is still the cell's whole text, so something typed earlier
    // survives a return to the cell.
    if (cell.text == hint)
        cell.text.clear();
    cell.textColour = session_.textColour;
    grid_->sheetModel()->setCell(row, column, cell);
}

void MainWindow::onGridEdited(int row, int column, const QString& text) {
    if (column == kSearchCellColumn && (row == kNameCellRow || row == kNumberCellRow))
        searchCustomer(row, text);
}

void MainWindow::searchCustomer(int row, const QString& text) {
    loading_->setText(kSearchingText);
    loading_->setAccessibleName(kSearchingText);
    loading_->show();
    loading_->raise();
    // repaint() paints at once; the search below keeps the event loop busy, and a queued paint
    // would come only after the label is hidden again.
    loading_->repaint();
    // The lists are filled at the first search and reused until refreshMainWindow clears them for
    // a rebuild. Filling works through the same session engine, so the record number is noted
    // before and restored after; without that, a search that finds nothing could leave the cursor
    // on another record.
    if (searchLists_.isEmpty()) {
        const int position = session_.engine.recordNumber();
        searchLists_.fill(session_);
        ledger_.moveTo(position);
    }
    const std::optional<int> found =
        row == kNameCellRow ? searchLists_.findName(text) : searchLists_.findNumber(text);
    // With no match the preview, the cursor and the return position all stay as they were, and no
    // message appears.
    if (found) {
        selectCustomer(*found);
        selectTreeValue(*found);
    }
    loading_->hide();
    // The label is shared with refreshMainWindow, which shows it without setting a text, so the
    // loading text has to be put back here.
    loading_->setText(kLoadingText);
    loading_->setAccessibleName(kLoadingText);
}

// ---- refresh ----

void MainWindow::refreshMainWindow() {
    // The tables are closed before openLedger opens them again, and every read of the current
    // record has to wait until after goTo further down.
    session_.engine.closeAll();
    nextPage_->hide();
    prepaid_->hide();
    owing_->hide();
    tree_->show();
    report_->show();
    grid_->show();
    grid_->raise();
    lateFee_->show();
    lateFee_->raise();
    // While a backup is viewed the viewed ledger in "temp" stays the one shown.
    openLedger(session_.engine, session_.showingBackup ? session_.file(QStringLiteral("temp"))
                                                       : session_.programFolder);
    // Whoever changes the customer list sets this mode before the refresh. The search lists hold
    // record numbers, which a changed list can make stale, so they are dropped along with the old
    // tree.
    if (session_.windowMode == WindowMode::ListRebuild) {
        searchLists_.clear();
        loading_->show();
        loading_->raise();
        loading_->repaint();
        // Resetting the mode makes the rebuild happen once; left standing, it would be repeated at
        // the next refresh.
        session_.windowMode = WindowMode::None;
        setTreeItems(buildVillageTree(session_));
    }
    session_.engine.goTo(session_.returnPosition);
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
    selectTreeValue(session_.returnPosition);
    loading_->hide();
}

// ---- the payment window ----

void MainWindow::openPaymentWindow(CommandPlace place) {
    TableEngine& engine = session_.engine;
    ledger_.select();
    // The record number must be read before the goTo below, which moves the cursor to the tree's
    // selected item.
    if (place == CommandPlace::TreeMenu)
        session_.returnPosition = engine.recordNumber();
    // With no selection the value is 0 and for a village it is −1; the onCustomer() check that
    // follows turns such cases away before a window opens.
    engine.goTo(selectedTreeValue());
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoPaymentCustomer);
        return;
    }
    session_.windowMode = WindowMode::Payment;
    PaymentWindow window(session_, dialogs_, clock_, this);
    // The connection is made before exec(), which blocks until the window closes, so a receipt
    // reaches the grid while the payment window is still open.
    connect(&window, &PaymentWindow::paymentPosted, this,
            [this](const Sheet& receipt) { showSheet(receipt); });
    window.exec();
}

void MainWindow::cancelPaymentCommand() {
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoPaymentCustomer);
        return;
    }
    cancelPayment(session_, ledger_.current(), dialogs_, clock_);
    ledger_.select();
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
}

// ---- the customer window ----

void MainWindow::openCustomerWindow(WindowMode mode, QWidget* owner) {
    session_.windowMode = mode;
    // Cleared before the window opens, so a change recorded by an earlier window is not taken for
    // one made in this one.
    session_.customerListChange = Session::CustomerListChange::None;
    {
        // The block ends the window's life before refreshMainWindow closes the tables the session
        // shares with it.
        CustomerWindow window(session_, dialogs_, clock_, mode, owner);
        connect(&window, &CustomerWindow::villageAdded, this,
                [this](const QString& name) { addVillageItem(name); });
        // The result list opens modally from within this window's exec(); openReminderList puts
        // the window mode back when the list closes.
        connect(&window, &CustomerWindow::searchListReady, this, [this] { showSearchList(); });
        window.exec();
    }
    // However the window was left, the main window shows the return position again.
    refreshMainWindow();
}

void MainWindow::monthReading(CommandPlace) {
    TableEngine& engine = session_.engine;
    ledger_.moveTo(selectedTreeValue());
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoReadingCustomer);
        return;
    }
    // Stored only after the customer check, so a village or an empty selection leaves the old
    // return position intact.
    session_.returnPosition = engine.recordNumber();
    openCustomerWindow(WindowMode::Reading, this);
}

void MainWindow::modifyCommand(CommandPlace place) {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoModifyCustomer);
        return;
    }
    if (place == CommandPlace::TreeMenu)
        session_.returnPosition = session_.engine.recordNumber();
    openCustomerWindow(WindowMode::Modify, this);
}

void MainWindow::deleteCommand() {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoDeleteCustomer);
        return;
    }
    // The grid and the label need no show() here: the refresh at the end of openCustomerWindow
    // brings both back.
    grid_->hide();
    lateFee_->hide();
    openCustomerWindow(WindowMode::Delete, this);
}

void MainWindow::findCommand() {
    grid_->hide();
    lateFee_->hide();
    openCustomerWindow(WindowMode::Search, this);
}

void MainWindow::insertCommand() {
    ledger_.select();
    if (!ledger_.onCustomer()) {
        dialogs_.inform(kNoInsertCustomer);
        return;
    }
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    // The village is the parent item's text. A customer item under a village gives that village's
    // name; a top-level item or no selection gives an empty string.
    const QModelIndex parent = selected.isEmpty() ? QModelIndex() : selected.first().parent();
    session_.insertionVillage = parent.isValid() ? parent.data().toString() : QString();
    // The insert mode's window has no owner.
    openCustomerWindow(WindowMode::Insert, nullptr);
}

void MainWindow::showSearchList() {
    // The search results are a plain list of the table browser.
    openReminderList(WindowMode::Search);
}

// ---- village groups ----

void MainWindow::addVillageGroupCommand() {
    if (const std::optional<QString> name = addVillageGroup(session_, dialogs_))
        addVillageItem(*name);
}

void MainWindow::removeVillageCommand() {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex item = selected.first();
    // Two cases are refused: a village that still has child items, and an item that has a parent
    // and so is not a village itself.
    if (treeModel_->rowCount(item) > 0 || item.parent().isValid()) {
        dialogs_.inform(kVillageHasCustomers);
        return;
    }
    if (!removeVillageGroup(session_, item.data().toString()))
        return;
    // The item's text was read above while the index was still valid. The cache is written from
    // the tree's items, so it has to be saved after the removal or the village would be stored
    // again.
    removeTreeItem(item);
    saveTreeCache();
}

void MainWindow::saveTreeCache() {
    writeTreeCache(session_.file(kTreeCacheFile), treeItems());
}

// ---- printing the page shown ----

void MainWindow::printSetupCommand() {
    PrintSupport::pageSetup(this, printer());
}

QPrinter& MainWindow::printer() {
    // Created and configured at first use, then kept, so choices made in the page setup carry over
    // to later print jobs.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        configurePrinter(*printer_, session_.printSettings);
    }
    return *printer_;
}

void MainWindow::printStartCommand() {
    // Called for its side effect: it makes sure printer_ exists before it is dereferenced below.
    printer();
    if (!reportShown()) {
        // Paper is white: the screen's text colour prints as black ink, other colours stay.
        Sheet sheet = grid_->sheet();
        // Sheet rows and columns count from 1, so both loops include the upper bound.
        for (int row = 1; row <= sheet.rows(); ++row)
            for (int column = 1; column <= sheet.columns(); ++column) {
                SheetCell& cell = sheet.cell(row, column);
                if (cell.textColour == session_.textColour || cell.textColour == kSearchHintColour)
                    cell.textColour.reset();
            }
        const SheetPrintOptions options = sheetPrintOptions(session_.printSettings, true);
        // The sheet and the options are captured by value, so the job prints the recoloured copy
        // while the grid keeps its screen colours.
        PrintSupport::printWithPreview(this, *printer_, [sheet, options](QPrinter& printer) {
            printSheet(printer, sheet, options);
        });
    } else {
        const QString text = report_->reportText();
        const QFont font = report_->font();
        PrintSupport::printWithPreview(
            this, *printer_, [text, font](QPrinter& printer) { printText(printer, text, font); });
    }
}

} // namespace vt
