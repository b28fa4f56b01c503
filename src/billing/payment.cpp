#include "billing/payment.h"

#include "billing/bill_sheet.h"
#include "billing/input_checks.h"
#include "billing/payment_booking.h"
#include "billing/receipt_copy.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"
#include "store/receipt_number.h"
#include "store/stored_money.h"

namespace vt {

namespace {

using Result = PaymentOutcome::Result;

const QString& kRule = kPaymentRule;

PaymentOutcome outcomeOf(Result result, PaymentOutcome::Focus focus = {}) {
    PaymentOutcome outcome;
    outcome.result = result;
    outcome.focus = focus;
    return outcome;
}

// Step 6: the journal entry, with the balance just booked.
QString journalEntry(const TableEngine& engine, const Session& session, const QString& feeText,
                     Fen lateFee, const QDate& today) {
    const Fen balance = readFen(engine, ledger::用户欠费);
    const bool owing = !balance.isNegative();
    return longDate(today) + QStringLiteral("交气费:") + feeText + QStringLiteral("元 滞纳金:") +
           lateFee.text() + QStringLiteral(" 气表数 ") +
           numberToText(engine.read(ledger::上次表数).toDouble()) + u'-' +
           numberToText(engine.read(ledger::本次表数).toDouble()) +
           (owing ? QStringLiteral(" 本次交费后尚结欠") + balance.text()
                  : QStringLiteral(" 本次交费后尚预存") + (-balance).text()) +
           QStringLiteral("元 经办人:") + session.roleName + QStringLiteral("\r\n") + kRule +
           QStringLiteral("\r\n");
}

// The note kept with the undo copy: the payment it was taken for, as the cancel's log line
// names it.
QString undoNote(qint64 receiptNumber, Fen fee, Fen lateFee) {
    return QStringLiteral("收据编号") + receiptNumberDisplay(QString::number(receiptNumber)) +
           QStringLiteral(",气费") + fee.text() + QStringLiteral("元,滞纳金") + lateFee.text() +
           QStringLiteral("元");
}

ReceiptValues receiptValues(const TableEngine& engine) {
    ReceiptValues v;
    v.record = readBillRecord(engine);
    v.balanceAfter = readFen(engine, ledger::用户欠费);
    return v;
}

} // namespace

PaymentOutcome postPayment(Session& session, const LedgerRecord& record, const PaymentBoxes& boxes,
                           PaymentTrigger trigger, Dialogs& dialogs, const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!standOn(engine, record)) {
        dialogs.inform(QStringLiteral("您还没有选中待交费用户"));
        return outcomeOf(Result::Refused);
    }
    // 1. The values before, and the number of this receipt.
    const Fen arrearsBefore = readFen(engine, ledger::上欠);
    const Fen balanceBefore = readFen(engine, ledger::用户欠费);
    const qint64 receiptNumber = readReceiptNumber(session.programFolder);

    // 2. and 3. The amounts.
    const Fen lateFee = session.currentLateFee;
    if (const auto refusal = checkPaymentBoxes(boxes, lateFee)) {
        dialogs.inform(refusal->message);
        return outcomeOf(Result::Refused, refusal->focus);
    }
    const Fen fee = typedAmount(boxes.fee);
    // The journal and the receipt show the amount as typed, without the blanks around it.
    const QString feeText = boxes.fee.trimmed();

    // 4. Nothing to pay and no cash: nothing happens. Otherwise the undo copy.
    if (boxes.cash.trimmed().isEmpty())
        return outcomeOf(Result::NothingDone);
    makeUndoCopy(session, record, kPaymentUndoFolder, undoNote(receiptNumber, fee, lateFee));
    billingStep(1);

    // 5. to 12. in one step. The next receipt number is on disk before the step commits, so that
    // a booked payment's number is never handed out again.
    const QDateTime now = clock.now();
    ReceiptValues receipt;
    qint64 identity = 0;
    QString entry;
    enum class Booking { Done, NotBooked, NumberNotWritten };
    // The step is over (committed or rolled back) before the clerk reads any message.
    const Booking booking = [&] {
        EngineStep step(engine);
        if (!step.begun())
            return Booking::NotBooked;
        // The receipt's stub belongs to the record (the undo copy gave it its identity, unless
        // that copy failed).
        identity = engine.giveIdentity();
        if (!bookPayment(engine, session.roleName, fee, readFen(engine, ledger::用户欠费) - fee,
                         lateFee, now))
            return Booking::NotBooked;
        entry = journalEntry(engine, session, feeText, lateFee, now.date());
        if (!engine.appendMemo(ledger::备, {entry}))
            return Booking::NotBooked;
        receipt = receiptValues(engine);
        if (!clearCharges(engine, lateFee, trigger == PaymentTrigger::EnterInCashBox))
            return Booking::NotBooked;
        billingStep(2);
        if (!writeReceiptNumber(session.programFolder, receiptNumber + 1))
            return Booking::NumberNotWritten;
        billingStep(3);
        return step.commit() ? Booking::Done : Booking::NotBooked;
    }();
    if (booking != Booking::Done) {
        dialogs.inform(
            booking == Booking::NumberNotWritten
                ? QStringLiteral("收据编号文件编号.txt无法写入,本次交费无效,请检查后重试")
                : QStringLiteral("交费未能记入用户数据,本次交费无效,请重试"));
        return outcomeOf(Result::Failed);
    }
    billingStep(4);

    appendLog(session, QStringLiteral("用户") + receipt.record.name + QStringLiteral("交纳气费"),
              now);
    billingStep(5);

    receipt.receiptNumber = receiptNumberDisplay(QString::number(receiptNumber));
    receipt.enteredInCashBox = trigger == PaymentTrigger::EnterInCashBox;
    receipt.arrearsBefore = arrearsBefore;
    receipt.balanceBefore = balanceBefore;
    receipt.feeText = feeText;
    receipt.fee = fee;
    receipt.lateFee = lateFee;
    receipt.today = now.date();
    // A stub that cannot be kept costs the receipt its copy, not the payment.
    keepReceiptStubs(session, {receiptStub(identity, entry, receipt)});
    PaymentOutcome outcome = outcomeOf(Result::Posted);
    outcome.receipt = receiptSheet(receipt);
    session.currentLateFee = Fen();
    return outcome;
}

} // namespace vt
