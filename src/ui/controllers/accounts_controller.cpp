// The day's accounts: the daily summary and the general ledger (whole, or of one village group)
// in the report text box, with the buttons to the owing and prepaid lists they write and the
// tab of the year's chart, and the batch settlement with its receipts.
#include "ui/controllers/accounts_controller.h"

#include "app/ledger_cursor.h"
#include "billing/batch_settlement.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "reports/daily_summary.h"
#include "reports/general_ledger.h"
#include "reports/year_at_a_glance.h"
#include "session/session.h"
#include "ui/batch_receipt_output.h"
#include "ui/walk_progress_dialog.h"

namespace vt {

namespace {

const QString kListsNotWritten = QStringLiteral(
    "欠费户和预存户清单未能写入(磁盘已满或文件被占用?),以上总帐数字可能不全,请检查后重试");

} // namespace

AccountsController::AccountsController(MainWindowHost& host) : Controller(host) {
    on(CommandId::DailySummary, [this](CommandPlace) { dailySummaryCommand(); });
    on(CommandId::GeneralLedger, [this](CommandPlace) { generalLedgerCommand(QString()); });
    on(CommandId::VillageSummary, [this](CommandPlace) { villageSummaryCommand(); });
    on(CommandId::PrintReceipt, [this](CommandPlace) { batchSettlementCommand(); });
}

// ---- daily summary and general ledger ----

void AccountsController::dailySummaryCommand() {
    QString text;
    {
        WalkProgressDialog progress(QStringLiteral("本日小结"), host_.dialogParent());
        text = dailySummary(session_, clock_.now().date(), progress.callback());
    }
    host_.showReport(text, false);
}

void AccountsController::generalLedgerCommand(const QString& groupName) {
    GeneralLedgerReport report;
    {
        WalkProgressDialog progress(groupName.isEmpty() ? QStringLiteral("查看总帐")
                                                        : QStringLiteral("本村汇总"),
                                    host_.dialogParent());
        report = generalLedger(session_, groupName, progress.callback());
    }
    host_.showReport(report.text, false);
    // The chart beside the text walks the ledger once more, only when its tab is chosen.
    host_.showLedgerTabs([this, groupName] {
        WalkProgressDialog progress(QStringLiteral("全年图表"), host_.dialogParent());
        return yearAtAGlance(session_, clock_.now().date().year(), groupName, progress.callback());
    });
    if (!report.listsWritten)
        dialogs_.warn(kListsNotWritten);
    host_.showListButtons();
}

void AccountsController::villageSummaryCommand() {
    const QModelIndex item = host_.selectedTreeItem();
    if (!item.isValid())
        return;
    const QModelIndex group = item.parent().isValid() ? item.parent() : item;
    generalLedgerCommand(group.data().toString());
}

// ---- batch settlement ----

void AccountsController::batchSettlementCommand() {
    ledger_.select();
    BatchReceiptOutput output(dialogs_, host_.printer(), session_.printSettings);
    BatchSettlementOutcome outcome;
    {
        WalkProgressDialog progress(QStringLiteral("打印票据"), host_.dialogParent());
        const auto receiptReady = [this, &output](const Sheet& receipt, int number) {
            host_.showSheetNow(receipt);
            output.send(receipt, number);
        };
        outcome = batchSettlement(session_, ledger_.current(), dialogs_, clock_, receiptReady,
                                  progress.callback());
    }
    if (outcome.result == BatchSettlementOutcome::Result::Walked && outcome.settled == 0)
        host_.showReport(QString(), true);
}

} // namespace vt
