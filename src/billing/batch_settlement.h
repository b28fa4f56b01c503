#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/sheet.h"
#include "sheet/walk_progress.h"
#include "store/ledger_record.h"

#include <QString>
#include <functional>
#include <optional>

namespace vt {

struct Session;

// The main window's mode while it shows the receipts of a batch settlement.
// What the safety archive written before a batch settlement is for.
inline const QString kBatchSettlementCaption = QStringLiteral("批量结算");

inline const QString kBatchNoCustomerMessage = QStringLiteral("您还未选中用户");
inline const QString kBatchCountTitle = QStringLiteral("请输入需要打印的户数!");
inline const QString kBatchViewingQuestion = QStringLiteral("您是否需要观看每一户的打印效果?");
inline const QString kBatchArchiveFailedMessage =
    QStringLiteral("结算前的安全备份未能写入,批量结算没有进行,用户数据没有改变。请检查磁盘后重试");

// A settled customer's receipt, laid out before the next customer is walked; `settled` counts
// the receipts of this run so far (1 for the first).
using BatchReceiptReady = std::function<void(const Sheet& receipt, int settled)>;

struct BatchSettlementOutcome {
    enum class Result {
        NoCustomer,    // no customer selected: told, nothing done
        Cancelled,     // the count box was cancelled: nothing done
        Declined,      // the clerk did not confirm whom and how much to settle: nothing done
        ArchiveFailed, // the safety archive could not be written: told, nothing changed
        Walked,        // the run was walked (possibly settling nobody); the final message shown
    };
    Result result = Result::NoCustomer;
    int settled = 0;
    int failed = 0; // customers whose settlement could not be written (left unchanged)
    QString firstName;
    QString lastName; // empty when the walk reached the end of the ledger first
    std::optional<QString> archive;
    QString message; // the final message shown
};

// "打印票据": from ledger record `from` on, in stored order, for as many customers as the clerk
// types, every customer owing at least 1 yuan pays the whole-yuan part of the balance: a receipt
// is laid out and the record is booked like a counter payment of that amount (the fraction stays
// owing), with its late fee recorded. A handle that stands on no customer (standOn) is no
// customer selected. Every customer is settled whole or not at
// all: while the clerk views the receipts each customer commits on its own, once viewing is
// stopped up to 100 customers commit together; a receipt is handed on only after its customer's
// booking has committed, so a crash leaves no receipt for a booking it took back. Before the first
// change a safety archive of the data is written; without it nothing is changed. Between receipts
// the clerk is asked whether to go on viewing them (until answered No in this run). Before anything
// is booked the clerk confirms how many customers will be settled from whom and the total (No is
// the default answer); without that nothing is done. No undo copy, no receipt number, no log
// line. The ledger ends past the walked range.
BatchSettlementOutcome batchSettlement(Session& session, const LedgerRecord& from, Dialogs& dialogs,
                                       const Clock& clock,
                                       const BatchReceiptReady& receiptReady = {},
                                       const WalkProgress& progress = {});

} // namespace vt
