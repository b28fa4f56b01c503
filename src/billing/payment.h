#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fen.h"
#include "sheet/sheet.h"
#include "store/ledger_record.h"

#include <QString>

namespace vt {

struct Session;

// The two amount boxes of the payment window, as typed.
struct PaymentBoxes {
    QString fee;  // 实收气费
    QString cash; // 实收现金
};

// How the clerk confirmed: the OK button, or Enter in the cash box (the receipt's number line and
// the reading-record separator differ slightly).
enum class PaymentTrigger { OkButton, EnterInCashBox };

struct PaymentOutcome {
    enum class Result {
        Refused,     // a check failed: its message was shown, nothing was written; window stays
        NothingDone, // empty cash box with nothing to pay: nothing happens
        Posted,      // booked; the window closes and the main window shows the receipt
        Failed,      // the ledger write failed: told, nothing booked, no receipt number used
    };
    // The box a refusal puts the focus back into.
    enum class Focus { Unchanged, FeeBox, CashBox };

    Result result = Result::Refused;
    Focus focus = Focus::Unchanged;
    Sheet receipt; // the laid-out receipt (Posted)
};

// The payment of ledger record `record`: checks, undo copy in "交费备份", booking, journal entry,
// clearing of the charge history and the separator in one transaction; then the receipt number,
// the log line and the receipt. Sets the current late fee to 0. A handle that stands on no
// customer (standOn) is refused as no customer chosen: nothing written, no receipt number used.
// The ledger is current at the record's number afterwards.
PaymentOutcome postPayment(Session& session, const LedgerRecord& record, const PaymentBoxes& boxes,
                           PaymentTrigger trigger, Dialogs& dialogs, const Clock& clock);

// "取消交费" on ledger record `record`: puts the record back from its payment undo copy, keeping
// its place, after the clerk agrees. True when the record was restored; false, without a word,
// when the handle stands on no customer (standOn). Either way the ledger is current at the
// record's number afterwards; the window then recomputes the late fee and shows the fee preview.
bool cancelPayment(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                   const Clock& clock);

// The payment window's note while amounts are typed: the total of fee and late fee, then the
// change due or what the cash still lacks.
QString changeDueText(const QString& feeText, const QString& cashText, Fen lateFee);
// The note's hint on rounding the fee so that fee and late fee make a whole sum.
QString roundingHint(Fen lateFee);

} // namespace vt
