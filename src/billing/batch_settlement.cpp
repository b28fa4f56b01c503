#include "billing/batch_settlement.h"

#include "backup/safety_archive.h"
#include "billing/batch_receipt.h"
#include "billing/late_fee.h"
#include "billing/payment_booking.h"
#include "billing/receipt_copy.h"
#include "billing/step_hook.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"
#include "store/stored_money.h"

#include <limits>
#include <optional>
#include <utility>

namespace vt {

namespace {

using Result = BatchSettlementOutcome::Result;

QString countPrompt(const QString& name) {
    return QStringLiteral("系统将自动结算并打印欠费大于1元的用户(欠费的整数部分,零头结转到下期)"
                          "打印即将从用户 ") +
           name + QStringLiteral(" 开始!!!");
}

bool owesWholeYuan(const TableEngine& engine) {
    return readFen(engine, ledger::用户欠费) >= Fen::fromFen(100);
}

// Who among the `count` customers from the current record on will be settled, and for how much.
struct SettlementPlan {
    int customers = 0;
    Fen total; // the whole yuan to be booked
};

SettlementPlan planSettlement(TableEngine& engine, int count) {
    const int start = engine.recordNumber();
    SettlementPlan plan;
    for (int i = 0; i < count && !engine.atEnd(); ++i, engine.skip()) {
        if (!owesWholeYuan(engine))
            continue;
        ++plan.customers;
        plan.total += readFen(engine, ledger::用户欠费).wholeYuan();
    }
    engine.goTo(start);
    return plan;
}

QString confirmQuestion(const QString& firstName, int walk, const SettlementPlan& plan) {
    return QStringLiteral("从用户 ") + firstName + QStringLiteral(" 开始的") + numberToText(walk) +
           QStringLiteral("户中有") + numberToText(plan.customers) +
           QStringLiteral("户欠费1元以上,将结清其欠费的整数部分共") + plan.total.text() +
           QStringLiteral("元(零头结转到下期),您确定要结算吗?");
}

QString journalEntry(const TableEngine& engine, const QString& role, Fen paid, Fen lateFee,
                     const QDate& today) {
    return QStringLiteral("      ") + longDate(today) + QStringLiteral("交气费:") + paid.text() +
           QStringLiteral("元 滞纳金:") + lateFee.text() + QStringLiteral(" 气表数 ") +
           numberToText(engine.read(ledger::上次表数).toDouble()) + u'-' +
           numberToText(engine.read(ledger::本次表数).toDouble()) + QStringLiteral(" 经办人:") +
           role + QStringLiteral("\r\n") + kPaymentRule + QStringLiteral("\r\n");
}

// Once the clerk has stopped viewing the receipts, this many customers commit together.
constexpr int kGroupSize = 100;

// A settled customer's receipt and the stub it leaves.
struct SettledReceipt {
    Sheet receipt;
    ReceiptStub stub;
};

// Books the settlement of the current record inside the open step; its receipt, laid out from
// the values before, or nullopt when a write failed (the step is then rolled back whole).
std::optional<SettledReceipt> settleCustomer(Session& session, const QDateTime& now) {
    TableEngine& engine = session.engine;
    const Fen balance = readFen(engine, ledger::用户欠费);
    const Fen paid = balance.wholeYuan();
    const Fen lateFee = readLateFee(engine, now).fee;
    BatchReceiptValues values;
    values.record = readBillRecord(engine);
    values.arrearsBefore = readFen(engine, ledger::上欠);
    values.balanceBefore = balance;
    values.paid = paid;
    values.lateFee = lateFee;
    values.today = now.date();
    const Sheet receipt = batchReceiptSheet(values);
    session.currentLateFee = Fen();
    // The stub belongs to the record; a record whose identity cannot be written leaves none.
    const qint64 identity = engine.giveIdentity();
    const QString entry = journalEntry(engine, session.roleName, paid, lateFee, now.date());
    const bool ok = bookPayment(engine, session.roleName, paid, balance - paid, lateFee, now) &&
                    engine.appendMemo(ledger::备, {entry}) && clearCharges(engine, lateFee, true);
    if (!ok)
        return std::nullopt;
    return SettledReceipt{receipt, receiptStub(identity, entry, values)};
}

// The settlements of the open step: committed together, and only then are their receipts
// handed on, so that no receipt ever stands for a booking a crash could take back.
class SettlementSteps {
public:
    SettlementSteps(Session& session, Dialogs& dialogs, const BatchReceiptReady& receiptReady,
                    BatchSettlementOutcome& outcome)
        : session_(session), dialogs_(dialogs), receiptReady_(receiptReady), outcome_(outcome) {}

    void settle(const QDateTime& now) {
        TableEngine& engine = session_.engine;
        if (!step_) {
            step_.emplace(engine);
            if (!step_->begun()) {
                step_.reset();
                ++outcome_.failed;
                return;
            }
        }
        std::optional<SettledReceipt> receipt = settleCustomer(session_, now);
        if (!receipt) {
            step_.reset(); // rolled back
            outcome_.failed += int(pending_.size()) + 1;
            pending_.clear();
            return;
        }
        pending_.append(*receipt);
        billingStep(2);
        // While the clerk views every receipt, every customer commits on its own.
        if (!session_.batchViewingStopped || pending_.size() >= kGroupSize)
            commit();
    }

    void commit() {
        if (!step_)
            return;
        const bool committed = step_->commit();
        step_.reset();
        if (!committed) {
            outcome_.failed += int(pending_.size());
            pending_.clear();
            return;
        }
        billingStep(4);
        const QList<SettledReceipt> receipts = std::exchange(pending_, {});
        QList<ReceiptStub> stubs;
        for (const SettledReceipt& settled : receipts)
            stubs.append(settled.stub);
        // A stub that cannot be kept costs the receipt its copy, not the settlement.
        keepReceiptStubs(session_, stubs);
        for (const SettledReceipt& settled : receipts) {
            ++outcome_.settled;
            if (receiptReady_)
                receiptReady_(settled.receipt, outcome_.settled);
            if (!session_.batchViewingStopped && !dialogs_.askYesNo(kBatchViewingQuestion))
                session_.batchViewingStopped = true;
        }
        // The receipt's viewer may have made its own table current; the ledger is open
        // throughout the walk.
        std::ignore = session_.engine.setCurrent(kLedgerAlias);
    }

private:
    Session& session_;
    Dialogs& dialogs_;
    const BatchReceiptReady& receiptReady_;
    BatchSettlementOutcome& outcome_;
    std::optional<EngineStep> step_; // the open step of pending_, if any
    QList<SettledReceipt> pending_;
};

} // namespace

BatchSettlementOutcome batchSettlement(Session& session, const LedgerRecord& from, Dialogs& dialogs,
                                       const Clock& clock, const BatchReceiptReady& receiptReady,
                                       const WalkProgress& progress) {
    BatchSettlementOutcome outcome;
    TableEngine& engine = session.engine;
    const bool hasRecord = standOn(engine, from);
    const QString firstName = hasRecord ? engine.read(ledger::用户名称).toString() : QString();
    if (firstName.isEmpty()) {
        dialogs.inform(kBatchNoCustomerMessage);
        return outcome;
    }
    const std::optional<int> count =
        dialogs.inputInteger(countPrompt(firstName), kBatchCountTitle, 1,
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!count) {
        outcome.result = Result::Cancelled;
        return outcome;
    }
    const int start = engine.recordNumber();
    const int walk = qMax(0, qMin(*count, engine.recordCount() - start + 1));
    // One Enter must not book money: the clerk sees whom and how much, and No is the default.
    const SettlementPlan plan = planSettlement(engine, walk);
    if (plan.customers > 0 && !dialogs.askYesNoDefaultNo(confirmQuestion(firstName, walk, plan))) {
        outcome.result = Result::Declined;
        return outcome;
    }
    session.windowMode = WindowMode::BatchReceipt;
    outcome.firstName = firstName;

    // Nothing changes before the data are safe in an archive.
    if (plan.customers > 0) {
        const ProgressCallback archiving = [&progress](int done, int total) {
            if (progress)
                progress(done, total);
            return true;
        };
        outcome.archive = writeSafetyArchive(session, kBatchSettlementCaption, clock, archiving);
        if (!outcome.archive) {
            dialogs.warn(kBatchArchiveFailedMessage);
            outcome.result = Result::ArchiveFailed;
            return outcome;
        }
        billingStep(1);
        // A ledger that cannot be opened again after the archive settles nobody: every customer
        // of the walk counts as not settled.
        if ((!engine.isOpen(kLedgerAlias) && !openLedger(engine, session.programFolder)) ||
            !engine.setCurrent(kLedgerAlias))
            outcome.failed = walk;
        else
            engine.goTo(start);
    }

    // The customer the count runs out at, for a walk that stops early.
    QString lastOfCount;
    if (walk > 0 && walk == *count) {
        engine.goTo(start + walk - 1);
        lastOfCount = engine.read(ledger::用户名称).toString();
        engine.goTo(start);
    }

    const QDateTime now = clock.now();
    SettlementSteps steps(session, dialogs, receiptReady, outcome);
    int left = *count;
    int done = 0;
    while (outcome.failed == 0 && !engine.atEnd() && --left >= 0) {
        reportWalk(progress, ++done, walk);
        if (owesWholeYuan(engine))
            steps.settle(now);
        if (outcome.failed > 0) {
            // A write failed (a full disk, a failing file): after it the ledger may not even be
            // read, and a customer read as owing nothing would be passed over in silence. The
            // walk stops; the customers not yet walked count with those not settled.
            outcome.failed += walk - done;
            if (walk == *count)
                outcome.lastName = lastOfCount;
            break;
        }
        if (left == 0)
            outcome.lastName = engine.read(ledger::用户名称).toString();
        engine.skip();
    }
    steps.commit();
    if (progress && walk > 0)
        progress(walk, walk);

    QString& message = outcome.message;
    message = firstName + QStringLiteral("(含)以下至") + outcome.lastName + QStringLiteral("(含)");
    message += outcome.settled > 0
                   ? QStringLiteral("有") + numberToText(outcome.settled) +
                         QStringLiteral("户欠费整数部分现已全部结清,尾数部分带入下次结算")
                   : QStringLiteral("无人欠费或欠费少于1元");
    if (outcome.failed > 0)
        message += QStringLiteral("\r\n另有") + numberToText(outcome.failed) +
                   QStringLiteral("户未能记入用户数据,这些用户没有改变,请稍后重新结算");
    if (outcome.archive)
        message +=
            QStringLiteral("\r\n结算前的数据已备份在 ") + safetyArchivePlace(*outcome.archive);
    dialogs.inform(message);
    outcome.result = Result::Walked;
    return outcome;
}

} // namespace vt
