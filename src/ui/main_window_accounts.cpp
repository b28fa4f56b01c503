// The day's accounts in the main window: the daily summary and the general ledger (whole, or of
// one village group) in the report text box, the owing and prepaid lists they write, and the
// batch settlement with its receipts. Also the report text box taking the grid's place.
#include "billing/batch_settlement.h"
#include "reports/daily_summary.h"
#include "reports/general_ledger.h"
#include "reports/list_sheet.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/batch_receipt_output.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/report_text_box.h"
#include "ui/walk_progress_dialog.h"

namespace vt {

namespace {

const QString kOwingListCaption = QStringLiteral("欠费户");
const QString kPrepaidListCaption = QStringLiteral("预存户");
const QString kListsNotWritten = QStringLiteral(
    "欠费户和预存户清单未能写入(磁盘已满或文件被占用?),以上总帐数字可能不全,请检查后重试");

} // namespace

void MainWindow::registerAccountsHandlers() {
    setCommandHandler(CommandId::DailySummary, [this](CommandPlace) { dailySummaryCommand(); });
    // An empty group name asks for the whole ledger; villageSummaryCommand runs the same method
    // with a village's name.
    setCommandHandler(CommandId::GeneralLedger,
                      [this](CommandPlace) { generalLedgerCommand(QString()); });
    setCommandHandler(CommandId::VillageSummary, [this](CommandPlace) { villageSummaryCommand(); });
    setCommandHandler(CommandId::PrintReceipt, [this](CommandPlace) { batchSettlementCommand(); });
}

// ---- the report text box in the grid's place ----

void MainWindow::showReport(const QString& text, bool keepLateFee) {
    grid_->hide();
    nextPage_->hide();
    if (!keepLateFee)
        lateFee_->hide();
    report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only x changes: the box starts where the tree ends and keeps its own y.
    report_->move(tree_->width(), report_->y());
    report_->setReportText(text);
    report_->show();
    report_->raise();
    // Raised after the box, which would otherwise cover the two list buttons where they overlap
    // it.
    owing_->raise();
    prepaid_->raise();
}

// Undoes showReport except for "下 一 页", which stays hidden until something else shows it.
void MainWindow::showGrid() {
    report_->hide();
    report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->show();
    grid_->raise();
    lateFee_->show();
    lateFee_->raise();
}

bool MainWindow::reportShown() const {
    // isHidden() tests each widget's own hidden flag, so the answer stays the same while the whole
    // window is hidden, for instance in the tray; isVisible() would then be false for both.
    return !report_->isHidden() && grid_->isHidden();
}

// ---- daily summary and general ledger ----

void MainWindow::dailySummaryCommand() {
    QString text;
    {
        // The inner block destroys the progress dialog before the report is shown; `text` is
        // declared outside it to outlive the dialog.
        WalkProgressDialog progress(QStringLiteral("本日小结"), this);
        text = dailySummary(session_, clock_.now().date(), progress.callback());
    }
    showReport(text);
}

void MainWindow::generalLedgerCommand(const QString& groupName) {
    GeneralLedgerReport report;
    {
        WalkProgressDialog progress(
            groupName.isEmpty() ? QStringLiteral("查看总帐") : QStringLiteral("本村汇总"), this);
        report = generalLedger(session_, groupName, progress.callback());
    }
    showReport(report.text);
    // Warned only once the report is in the box, because the message speaks of the ledger figures
    // above it.
    if (!report.listsWritten)
        dialogs_.warn(kListsNotWritten);
    prepaid_->show();
    owing_->show();
    prepaid_->raise();
    owing_->raise();
}

void MainWindow::villageSummaryCommand() {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex item = selected.first();
    // A customer's item leads to its parent, the village; a top-level item has no valid parent and
    // is itself the village. Either way the ledger covers one whole village.
    const QModelIndex group = item.parent().isValid() ? item.parent() : item;
    generalLedgerCommand(group.data().toString());
}

void MainWindow::showAccountsList(WindowMode mode) {
    openReminderList(mode);
}

// ---- batch settlement ----

void MainWindow::batchSettlementCommand() {
    ledger_.select();
    BatchReceiptOutput output(dialogs_, printer(), session_.printSettings);
    BatchSettlementOutcome outcome;
    {
        WalkProgressDialog progress(QStringLiteral("打印票据"), this);
        // Runs during the walk, once per receipt handed over. repaint() draws the grid at once,
        // where update() would wait for the event loop. `output` is captured by reference, so it
        // must outlive the batchSettlement call.
        const auto receiptReady = [this, &output](const Sheet& receipt, int number) {
            showSheet(receipt);
            grid_->repaint();
            output.send(receipt, number);
        };
        outcome = batchSettlement(session_, ledger_.current(), dialogs_, clock_, receiptReady,
                                  progress.callback());
    }
    // A completed walk that settled nobody puts an empty report box in the grid's place and leaves
    // the late-fee explanation as it was; any other outcome leaves the view alone.
    if (outcome.result == BatchSettlementOutcome::Result::Walked && outcome.settled == 0)
        showReport(QString(), true);
}

} // namespace vt
