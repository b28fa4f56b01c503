/*
 * Checks that a customer's last receipt can be laid out again, equal to the first print except for
 * a mark in the title, and that doing so changes nothing but the log. Receipts are first made by
 * postPayment or batchSettlement, and receiptCopy then works on the same session from the journal
 * in the record and the stub kept at the payment. Both must be there: without a journal entry
 * there is no payment to copy, and without a readable stub the entry alone is not enough.
 */
#include "billing/batch_settlement.h"
#include "billing/billing_test_support.h"
#include "billing/payment.h"
#include "billing/receipt_copy.h"
#include "platform/files.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Result = ReceiptCopyOutcome::Result;
using Kind = ScriptedDialogs::Kind;

const QString kTitle = QStringLiteral("Meretonxx供气公司气费收据");

// The whole balance is also the open charge, so one number sets up a customer who owes for a
// single period.
FieldValues owing(double balance, const QString& address = QStringLiteral("东村1组")) {
    return {{ledger::用户欠费, balance},
            {ledger::本费计, balance},
            {ledger::气损, 4},
            {ledger::上次表数, 50.0},
            {ledger::本次表数, 90.0},
            {ledger::本次日, at(2008, 10, 1)},
            {ledger::费起月, at(2008, 9, 1)},
            {ledger::营占比, 0.5},
            {ledger::生价, 2.0},
            {ledger::营价, 3.0},
            {ledger::月最低消费, 5.0},
            {ledger::用户地址, address},
            {ledger::分月止码, QStringLiteral("抄表\r\n")}};
}

// Pays and copies on one session, so a copy sees the journal, stubs and log that the payments
// before it left.
struct Counter {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};

    Sheet pay(int record, const QString& fee, const QString& cash, double lateFee = 0,
              PaymentTrigger trigger = PaymentTrigger::OkButton) {
        folder.session.currentLateFee = Fen::fromYuan(lateFee);
        const PaymentOutcome outcome = postPayment(folder.session, folder.ledgerRecord(record),
                                                   {fee, cash}, trigger, dialogs, clock);
        // EXPECT_EQ, because the fatal ASSERT macros can't be used in a function that returns a
        // value. If the payment isn't posted, the test goes on with whatever receipt came back.
        EXPECT_EQ(outcome.result, PaymentOutcome::Result::Posted);
        return outcome.receipt;
    }
    // Takes a handle so that a test can also pass one that stands for no customer; the overload
    // below looks up a good one by record number.
    ReceiptCopyOutcome copy(const LedgerRecord& record) {
        return receiptCopy(folder.session, record, dialogs, clock);
    }
    ReceiptCopyOutcome copy(int record) { return copy(folder.ledgerRecord(record)); }
};

// The copy is the receipt cell by cell, its title row marked; the layout is the same.
void expectCopyOf(const Sheet& copy, const Sheet& receipt, int titleColumn) {
    // The sizes are fatal checks because the loops below read the copy at every row and column of
    // the receipt.
    ASSERT_EQ(copy.rows(), receipt.rows());
    ASSERT_EQ(copy.columns(), receipt.columns());
    EXPECT_EQ(copy.columnWidths, receipt.columnWidths);
    EXPECT_EQ(copy.rowHeights, receipt.rowHeights);
    EXPECT_EQ(copy.spans, receipt.spans);
    for (int row = 1; row <= receipt.rows(); ++row)
        for (int column = 1; column <= receipt.columns(); ++column) {
            // The title sits in column 2 on a payment receipt and in column 1 on a batch receipt,
            // so the caller has to say which.
            const bool title = row == 1 && column == titleColumn;
            EXPECT_EQ(copy.text(row, column),
                      receipt.text(row, column) + (title ? kCopyMark : QString()))
                << row << ',' << column;
            EXPECT_EQ(copy.cell(row, column).borders, receipt.cell(row, column).borders);
            EXPECT_EQ(copy.cell(row, column).fontSize, receipt.cell(row, column).fontSize);
        }
}

TEST(ReceiptCopy, LaysTheLastReceiptOutAgainMarkedAsACopyAndChangesNothingElse) {
    for (const PaymentTrigger trigger :
         {PaymentTrigger::OkButton, PaymentTrigger::EnterInCashBox}) {
        Counter counter;
        counter.folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), owing(100));
        // The payment prints 122 and moves the file on to 123. The copy must show 122 again and
        // leave 123 in place.
        ASSERT_TRUE(writeReceiptNumber(counter.folder.path(), 122));
        // The leading zero in 060 could not be recovered from the booked amount, so finding it on
        // the copy shows that the typed text was kept.
        const Sheet receipt =
            counter.pay(1, QStringLiteral("060"), QStringLiteral("100"), 1.35, trigger);
        ASSERT_TRUE(receipt.text(2, 5).endsWith(QStringLiteral("00000122")));

        const auto records = counter.folder.records();
        const QString log = counter.folder.session.logText;
        // Moving the clock separates the two dates: the copy keeps 3 November, the day of the
        // payment, while the log line carries the 20th, when the copy was made.
        counter.clock.set(at(2008, 11, 20, 15, 0)); // days later, another late fee by then
        const ReceiptCopyOutcome outcome = counter.copy(1);
        ASSERT_EQ(outcome.result, Result::LaidOut);
        expectCopyOf(outcome.copy, receipt, 2);
        EXPECT_EQ(outcome.copy.text(1, 2), kTitle + QStringLiteral("(副本)"));
        EXPECT_EQ(outcome.copy.text(8, 7), QStringLiteral("060")); // the fee as typed then
        EXPECT_EQ(outcome.copy.text(12, 5), QStringLiteral("2008年11月3日"));

        EXPECT_TRUE(counter.dialogs.calls().isEmpty());
        EXPECT_EQ(counter.folder.records(), records);
        EXPECT_EQ(readReceiptNumber(counter.folder.path()), 123);
        EXPECT_EQ(counter.folder.session.logText,
                  log + logLine(QStringLiteral("用户张三补打票据副本,收据编号00000122"),
                                at(2008, 11, 20, 15, 0)));
    }
}

TEST(ReceiptCopy, IsOfThePaymentTheJournalEndsWithAndOfTheRecordItself) {
    Counter counter;
    // Two customers of one name: each copy is of the record's own receipt.
    counter.folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), owing(100));
    counter.folder.addCustomer(QStringLiteral("张三"), QStringLiteral("8"), owing(80));
    // The payments alternate between the two customers, so the last receipt overall is not the
    // last one of record 2.
    const Sheet first = counter.pay(1, QStringLiteral("30"), QStringLiteral("30"));
    const Sheet other = counter.pay(2, QStringLiteral("80"), QStringLiteral("80"));
    const Sheet second = counter.pay(1, QStringLiteral("20"), QStringLiteral("20"));

    expectCopyOf(counter.copy(1).copy, second, 2);
    expectCopyOf(counter.copy(2).copy, other, 2);
    // The second payment cancelled: its journal entry is gone, the copy is of the one before.
    counter.dialogs.answerYes();
    // After the cancel the journal of record 1 ends with the payment of 30 again, and the copy
    // must follow it back to that receipt.
    ASSERT_TRUE(cancelPayment(counter.folder.session, counter.folder.ledgerRecord(1),
                              counter.dialogs, counter.clock));
    expectCopyOf(counter.copy(1).copy, first, 2);
    EXPECT_TRUE(counter.dialogs.unexpected().isEmpty());
}

TEST(ReceiptCopy, ABatchReceiptIsCopiedWithoutANumber) {
    Counter counter;
    counter.folder.addCustomer(QStringLiteral("A"), QStringLiteral("1"), owing(35.6));
    QList<Sheet> receipts;
    // The answers are queued before the run, in the order in which the settlement will ask for
    // them.
    counter.dialogs.answerInteger(1).answerYes().answerNo();
    // The callback catches the receipt as it is handed out, to have something to compare the copy
    // with.
    batchSettlement(counter.folder.session, counter.folder.ledgerRecord(1), counter.dialogs,
                    counter.clock, [&](const Sheet& receipt, int) { receipts << receipt; });
    ASSERT_EQ(receipts.size(), 1);

    const ReceiptCopyOutcome outcome = counter.copy(1);
    ASSERT_EQ(outcome.result, Result::LaidOut);
    expectCopyOf(outcome.copy, receipts.first(), 1);
    // A batch receipt has no number, so the log line says 批量结算 where a payment's line gives the
    // receipt number.
    EXPECT_TRUE(counter.folder.session.logText.endsWith(
        logLine(QStringLiteral("用户A补打票据副本(批量结算)"), counter.clock.now())));
}

TEST(ReceiptCopy, WithoutAReceiptToCopyTheClerkIsToldAndNothingChanges) {
    // None and NoPayment use the same untouched customer; they differ in whether a customer is
    // chosen.
    enum class Setup { None, NoPayment, PaidBeforeStubs, StubsUnwritable, StubsDamaged };
    const struct {
        const char* name;
        Setup setup;
        bool chosen;
        Result result;
        const char16_t* message;
    } cases[] = {
        {"no customer chosen", Setup::None, false, Result::NoCustomer, kReceiptCopyNoCustomer},
        {"never paid", Setup::NoPayment, true, Result::NoPayment, kReceiptCopyNoPayment},
        {"paid before stubs were kept", Setup::PaidBeforeStubs, true, Result::NoStub,
         kReceiptCopyNoStub},
        {"the stub could not be kept", Setup::StubsUnwritable, true, Result::NoStub,
         kReceiptCopyNoStub},
        {"the stubs were damaged since", Setup::StubsDamaged, true, Result::NoStub,
         kReceiptCopyNoStub},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Counter counter;
        counter.folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), owing(100));
        const QString stubs = counter.folder.file(kReceiptStubFile);
        switch (c.setup) {
        case Setup::PaidBeforeStubs:
            // A journal entry as a payment writes it, from a build that kept no stubs.
            counter.folder.goTo(1);
            // appendMemo works on the current record, hence goTo(1) first. The entry makes the
            // customer count as paid, so the expected result is NoStub and not NoPayment.
            ASSERT_TRUE(counter.folder.session.engine.appendMemo(
                ledger::备, {QStringLiteral("2008年10月3日交气费:60元 滞纳金:0 气表数 10-50 "
                                            "本次交费后尚结欠40元 经办人:管理员\r\n")}));
            break;
        case Setup::StubsUnwritable:
            // The payment itself must still be posted, which pay() checks: a stub that can't be
            // kept doesn't stop it.
            ASSERT_TRUE(QDir().mkpath(stubs)); // a folder where the file would be
            counter.pay(1, QStringLiteral("60"), QStringLiteral("60"));
            break;
        case Setup::StubsDamaged:
            counter.pay(1, QStringLiteral("60"), QStringLiteral("60"));
            // The stub store is closed before its file is overwritten, so the copy has to open the
            // damaged file afresh.
            counter.folder.session.receiptStubs.close();
            ASSERT_TRUE(writeFileAtomic(stubs, QByteArray(4096, 'x')));
            // The -wal file is SQLite's write-ahead log. Left in place, it could still supply
            // pages that the overwritten file no longer has.
            removeFile(stubs + QStringLiteral("-wal"));
            break;
        default:
            break;
        }
        // Starts with empty dialogs, so that the check below sees only what the copy says and
        // nothing from the payment in the setup.
        counter.dialogs = ScriptedDialogs();
        const auto records = counter.folder.records();
        const QString log = counter.folder.session.logText;

        // LedgerRecord{} is the handle of no customer, even though the ledger does have one.
        const ReceiptCopyOutcome outcome =
            counter.copy(c.chosen ? counter.folder.ledgerRecord(1) : LedgerRecord{});
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(counter.dialogs.texts(Kind::Inform), QStringList{QString::fromUtf16(c.message)});
        EXPECT_EQ(counter.folder.records(), records);
        // Unlike a copy that was laid out, a failed one adds no log line.
        EXPECT_EQ(counter.folder.session.logText, log);
    }
}

} // namespace
} // namespace vt::test
