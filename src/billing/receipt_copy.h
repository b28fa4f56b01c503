#pragma once

#include "billing/batch_receipt.h"
#include "billing/bill_sheet.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/sheet.h"
#include "store/ledger_record.h"
#include "store/receipt_stubs.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// Receipt copies (补打票据). Every receipt handed out leaves a stub (store/receipt_stubs.h): the
// values it was laid out from, with the journal entry its payment appended to the customer's 备.
// A copy lays the receipt out again from the stub of the record's last journal entry, the same
// receipt number and amounts, "(副本)" at the end of its title.

// The stub of a counter receipt and of a batch receipt, as kept with `journalEntry` for the
// record with `identity`.
ReceiptStub receiptStub(qint64 identity, const QString& journalEntry, const ReceiptValues& values);
ReceiptStub receiptStub(qint64 identity, const QString& journalEntry,
                        const BatchReceiptValues& values);

// Keeps `stubs` in the program folder's stub file; false, and nothing kept, when it cannot be
// written (the payments stand all the same: their receipts just have no copy).
bool keepReceiptStubs(Session& session, const QList<ReceiptStub>& stubs);

// The receipt a stub's text lays out, marked as a copy; nullopt for a text that is not a stub.
std::optional<Sheet> receiptCopySheet(const QString& stubText);

struct ReceiptCopyOutcome {
    enum class Result {
        NoCustomer, // the handle stands on no customer
        NoPayment,  // the customer's journal holds no payment
        NoStub,     // the last payment's receipt left no stub (or it cannot be read)
        LaidOut,    // `copy` is the copy; the log has its line
    };
    Result result = Result::NoCustomer;
    Sheet copy;
};

// "补打票据" for ledger record `record`: the copy of the customer's last receipt, the one of the
// last entry of its payment journal 备 (a cancelled payment's entry is gone with it, so the copy
// is that of the payment before). Tells the clerk when there is none; writes the log line
// "用户<name>补打票据副本,收据编号<number>" (or "…副本(批量结算)" for a batch receipt, which has
// no number) and changes nothing else. The ledger is current at the record's number afterwards.
ReceiptCopyOutcome receiptCopy(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                               const Clock& clock);

inline constexpr auto kReceiptCopyNoCustomer = u"您还没有选中要补打票据的用户";
inline constexpr auto kReceiptCopyNoPayment = u"该用户还没有交费记录,没有可以补打的票据";
inline constexpr auto kReceiptCopyNoStub =
    u"没有找到该用户最近一次交费的票据存根,无法补打(本功能启用以前的交费没有存根)";

} // namespace vt
