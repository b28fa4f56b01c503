// The fee preview in the grid: the customer it shows with its late fee and remarks, its two
// search cells, the refresh, and the receipts and sheets shown in its place.
#include "billing/bill_sheet.h"
#include "billing/late_fee.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/balloon_tips.h"
#include "ui/fitted_text.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/sheet_model.h"
#include "ui/main_window.h"
#include "ui/report_text_box.h"

namespace vt {

namespace {

// The grid shows either the preview of the ledger's current record or a sheet handed in, such as a
// receipt. Selecting, searching and refreshing all end in the same two steps, the late fee and
// then the preview with its remarks, and both need the ledger cursor in place first. The grid
// shares its area with the report text box and the ledger tabs, so code that brings the grid
// forward also takes the tabs down.
const QString kSearchingText = QStringLiteral("正在查找请稍候......");

constexpr int kNameCellRow = 3;
constexpr int kNumberCellRow = 4;
constexpr int kSearchCellColumn = 2;

} // namespace

// ---- selection and fee preview ----

void MainWindow::selectCustomer(int recordNumber) {
    ledger_.moveTo(recordNumber);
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
    // Taking the tabs down gives the report box its full geometry back and hides the chart, which
    // could otherwise stay visible in the grid's area.
    hideLedgerTabs();
    report_->hide();
    grid_->show();
    grid_->raise();
    lateFee_->raise();
}

void MainWindow::showLateFee(const LateFee& fee) {
    // Only a positive fee has an explanation to show; for zero or less the label is left blank.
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
    const QString remark =
        ledger_.onCustomer() ? session_.engine.read(ledger::备2).toString() : QString();
    remarks_->setText(remark);
    remarks_->setAccessibleName(remark.isEmpty() ? QStringLiteral("备注") : remark);
    setBalloonTip(remarks_, remark);
}

void MainWindow::showSheetNow(const Sheet& sheet) {
    showSheet(sheet);
    // showSheet alone merely schedules painting. In a loop over many receipts the scheduled paints
    // would merge, and only the last sheet would be seen.
    grid_->repaint();
}

const Sheet& MainWindow::gridSheet() const {
    return grid_->sheet();
}

void MainWindow::blankFeePreview() {
    // The values are blanked on a copy and the copy is set back, so the grid is updated through
    // setSheet.
    Sheet sheet = grid_->sheet();
    blankPreviewValues(sheet);
    grid_->setSheet(sheet);
}

void MainWindow::hidePreview() {
    grid_->hide();
    lateFee_->hide();
}

void MainWindow::runHidden(const std::function<void()>& work) {
    grid_->hide();
    lateFee_->hide();
    hide();
    // The work runs synchronously, so anything it creates and destroys itself, such as a progress
    // window, is gone before the main window returns. The caller redraws the preview if the work
    // changed the record.
    work();
    show();
    grid_->show();
    lateFee_->show();
}

void MainWindow::showReturnPosition() {
    // The cursor moves first because showCurrentCustomer draws whichever record is current; the
    // tree selection then follows to the same record.
    ledger_.moveTo(session_.returnPosition);
    showCurrentCustomer();
    selectTreeValue(session_.returnPosition);
}

void MainWindow::showCurrentCustomer() {
    ledger_.select();
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
}

// ---- the two search cells ----

void MainWindow::onGridCellChanged(int row, int column) {
    if (column != kSearchCellColumn || (row != kNameCellRow && row != kNumberCellRow))
        return;
    const QString hint = row == kNameCellRow ? kNameSearchHint : kNumberSearchHint;
    SheetCell cell = grid_->sheet().cell(row, column);
    // A text that differs from the hint is the user's own and is kept; the colour changes to the
    // normal text colour in either case.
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
    loading_->repaint();
    if (searchLists_.isEmpty()) {
        // Filling the lists uses the session's engine, so the position is saved and restored to
        // keep the cursor on the customer shown.
        const int position = session_.engine.recordNumber();
        searchLists_.fill(session_);
        ledger_.moveTo(position);
    }
    const std::optional<int> found =
        row == kNameCellRow ? searchLists_.findName(text) : searchLists_.findNumber(text);
    if (found) {
        // A hit also becomes the return position, so a later refresh stays on the customer found.
        selectCustomer(*found);
        selectTreeValue(*found);
    }
    loading_->hide();
    loading_->setText(kLoadingText);
    loading_->setAccessibleName(kLoadingText);
}

// ---- refresh ----

void MainWindow::refreshMainWindow() {
    session_.engine.closeAll();
    // This must come before the two list buttons are hidden: when the chart tab is current,
    // hideLedgerTabs sets them back to the visibility they had on the text tab, and in the reverse
    // order they could reappear over the preview.
    hideLedgerTabs();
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
    if (session_.windowMode == WindowMode::ListRebuild) {
        searchLists_.clear();
        loading_->show();
        loading_->raise();
        // Painted at once because building the tree blocks the event loop.
        loading_->repaint();
        session_.windowMode = WindowMode::None;
        setTreeItems(buildVillageTree(session_));
    }
    // Reopening the ledger loses the earlier record position, so the cursor is set before the fee
    // and the preview are worked out.
    session_.engine.goTo(session_.returnPosition);
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
    selectTreeValue(session_.returnPosition);
    loading_->hide();
}

} // namespace vt
