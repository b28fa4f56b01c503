/*
 * Pins down what postPayment does to the customer record, the session, the receipt number file,
 * the undo folder and the receipt, for payments that are booked, refused or cut off part way.
 * Counter sets up a folder with one standard customer, and its pay() puts the late fee into the
 * session before posting, because the fee and cash arguments don't carry it. The tests then read
 * back fields by number, receipt cells by row and column, and dialog texts by kind. A refused
 * payment must leave no trace in any of these places, while a booked one also clears the session's
 * late fee.
 */
#include "billing/billing_test_support.h"
#include "billing/payment.h"
#include "billing/undo_copy.h"
#include "platform/files.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QFileInfo>

namespace vt::test {
namespace {

using Result = PaymentOutcome::Result;
using Kind = ScriptedDialogs::Kind;
// The separator line that a payment puts after its journal entry and, under the conditions tested
// below, after the reading record.
const QString kRule = QString(41, u'-');

// Balance 100 from a reading on 1 October 2008 (settled up to 50 on 1 September): two charges
// with deadlines, a gas loss and a reading record.
FieldValues standardCustomer() {
    // The figures agree with each other: 90 - 50 is 40 units, split in half by the share of 0.5;
    // 20 at price 2 and 20 at price 3 make 40 + 60 = 100, the balance. The two open charges, 60
    // and 40, add up to the same 100. Change one value and the receipt cells expected below change
    // too.
    return {{ledger::用户欠费, 100.0},
            {ledger::本费计, 60.0},
            {ledger::上一气费, 40.0},
            {ledger::最后交款日, QStringLiteral("2008年11月15日")},
            {ledger::最后交款日一, QStringLiteral("2008年10月15日")},
            {ledger::气损, 4},
            {ledger::上次表数, 50.0},
            {ledger::本次表数, 90.0},
            {ledger::本次日, at(2008, 10, 1)},
            {ledger::费起月, at(2008, 9, 1)},
            {ledger::营占比, 0.5},
            {ledger::生价, 2.0},
            {ledger::营价, 3.0},
            {ledger::用户地址, QStringLiteral("东村1组")},
            {ledger::分月止码, QStringLiteral("抄表\r\n")}};
}

// A ledger folder with one customer, plus the dialogs and clock that its payments use. The clock
// stands at 3 November 2008, the date expected in the journal and on the receipt.
struct Counter {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};

    // The extra values come after the standard ones and must win where both name a field: one test
    // empties the reading record this way.
    explicit Counter(const FieldValues& extra = {}) {
        FieldValues values = standardCustomer();
        values.append(extra);
        folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), values);
    }
    PaymentOutcome pay(const QString& fee, const QString& cash, float lateFee = 0,
                       PaymentTrigger trigger = PaymentTrigger::OkButton) {
        // Set on every call, so a late fee left from an earlier refused payment never leaks into
        // the next one.
        folder.session.currentLateFee = Fen::fromYuan(lateFee);
        return postPayment(folder.session, folder.ledgerRecord(1), {fee, cash}, trigger, dialogs,
                           clock);
    }
    QVariant value(int field) { return folder.read(1, field); }
};

TEST(Payment, BooksClearsAndJournals) {
    Counter counter;
    const PaymentOutcome outcome = counter.pay(QStringLiteral("60"), QStringLiteral("100"));
    ASSERT_EQ(outcome.result, Result::Posted);
    // The payment of 60 leaves 100 - 60 = 40. It also closes the period: both charges, both
    // deadlines and the gas loss are emptied, the reading 90 becomes the previous one, and the
    // start of the fee period moves from 1 September to 1 October, the date of the reading. The
    // journal still shows 50-90, the readings from before that shift.
    const std::pair<int, QVariant> expected[] = {
        {ledger::用户欠费, 40.0},
        {ledger::上欠, 40.0},
        {ledger::本年已交, 60.0},
        {ledger::已缴气费, 60.0f},
        {ledger::已交气费, 60.0},
        {ledger::上次交费日, at(2008, 11, 3)},
        {ledger::经办员, QStringLiteral("管理员")},
        {ledger::本费计, 0.0},
        {ledger::上一气费, 0.0},
        {ledger::最后交款日, QString()},
        {ledger::最后交款日一, QString()},
        {ledger::气损, 0},
        {ledger::上次表数, 90.0},
        {ledger::费起月, at(2008, 10, 1)},
        {ledger::分月止码, QStringLiteral("抄表\r\n") + kRule + QStringLiteral("\r\n")},
        {ledger::备, QStringLiteral("2008年11月3日交气费:60元 滞纳金:0 气表数 50-90 "
                                    "本次交费后尚结欠40元 经办人:管理员\r\n") +
                         kRule + QStringLiteral("\r\n")},
    };
    // The field number is printed on failure, since the values alone would not tell which field is
    // wrong.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(counter.value(field), value) << field;
    // Compared as a whole: a payment adds exactly one log line to the empty log.
    EXPECT_EQ(counter.folder.session.logText,
              logLine(QStringLiteral("用户张三交纳气费"), counter.clock.now()));
    EXPECT_TRUE(counter.folder.session.currentLateFee.isZero());
    // The payment leaves an undo copy that can be found from the record. Its note holds the
    // receipt number and both amounts, in the same words that the log line of a cancel uses.
    const UndoCopySearch copy =
        findUndoCopy(counter.folder.session, counter.folder.ledgerRecord(1), kPaymentUndoFolder);
    ASSERT_EQ(copy.result, UndoCopySearch::Result::Found);
    EXPECT_EQ(copy.copy.note, QStringLiteral("收据编号00000000,气费60元,滞纳金0元"));
}

// One payment against the standard balance of 100, with the balance it leaves and the way journal
// and receipt word it.
struct BalanceCase {
    const char* fee;
    const char* cash;
    float lateFee;
    double balance;
    const char* journalTail;
    const char* balanceLabel;
    const char* balanceCell;
};

// A balance below zero is credit and is shown without its sign: 100 - 150 = -50 appears as 50 in
// the journal and on the receipt. At exactly zero the two differ in wording: the journal still
// says 结欠0元, while the receipt uses the label 本期结存. In the third case the late fee of 1.35 takes
// up cash but doesn't lower the balance, which ends at 0.
TEST(Payment, BalanceJournalAndReceiptCells) {
    const BalanceCase cases[] = {
        {"100", "100", 0, 0, " 本次交费后尚结欠0元 经办人:管理员", "本期结存", "0"},
        {"150", "150", 0, -50, " 本次交费后尚预存50元 经办人:管理员", "本期结存", "50"},
        {"100", "101.35", 1.35f, 0, " 本次交费后尚结欠0元 经办人:管理员", "本期结存", "0"},
        {"60.5", "70", 0, 39.5, " 本次交费后尚结欠39.5元 经办人:管理员", "本期结欠", "39.5"},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.fee);
        Counter counter;
        const PaymentOutcome outcome =
            counter.pay(QString::fromUtf8(c.fee), QString::fromUtf8(c.cash), c.lateFee);
        ASSERT_EQ(outcome.result, Result::Posted);
        EXPECT_DOUBLE_EQ(counter.value(ledger::用户欠费).toDouble(), c.balance);
        EXPECT_DOUBLE_EQ(counter.value(ledger::上欠).toDouble(), c.balance);
        // The line break belongs to the search text, so nothing may follow the name of the
        // operator on that line.
        EXPECT_TRUE(counter.value(ledger::备)
                        .toString()
                        .contains(QString::fromUtf8(c.journalTail) + QStringLiteral("\r\n")));
        EXPECT_EQ(outcome.receipt.text(9, 6), QString::fromUtf8(c.balanceLabel));
        EXPECT_EQ(outcome.receipt.text(9, 7), QString::fromUtf8(c.balanceCell));
    }
}

TEST(Payment, LateFeeIsTakenInCashAndBookedIntoItsTotals) {
    Counter counter({{ledger::累交滞纳金, 2.0}});
    // Fee and late fee together need 101.35, so 101 in cash is 0.35 short.
    PaymentOutcome outcome = counter.pay(QStringLiteral("100"), QStringLiteral("101"), 1.35f);
    EXPECT_EQ(outcome.result, Result::Refused);
    EXPECT_EQ(counter.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("实收现金不能小于实收气费加滞纳金,否则你要短款了")});
    outcome = counter.pay(QStringLiteral("100"), QStringLiteral("101.35"), 1.35f);
    ASSERT_EQ(outcome.result, Result::Posted);
    // The refused attempt must have booked nothing: the totals hold 1.35, not 2.70, and the
    // running total goes from 2 to 3.35.
    EXPECT_FLOAT_EQ(counter.value(ledger::缴滞纳金).toFloat(), 1.35f);
    EXPECT_FLOAT_EQ(counter.value(ledger::交滞纳金).toFloat(), 1.35f);
    EXPECT_FLOAT_EQ(counter.value(ledger::累交滞纳金).toFloat(), 3.35f);
    EXPECT_TRUE(counter.value(ledger::备).toString().contains(QStringLiteral("滞纳金:1.35 ")));
    // With a late fee the heading reads 含滞纳金 and the amount in words covers both parts, 100 +
    // 1.35. Without one the heading is 大写, as the full receipt test shows.
    EXPECT_EQ(outcome.receipt.text(11, 1), QStringLiteral("实收金额(含滞纳金)壹佰零壹元叁角伍分"));
    EXPECT_EQ(outcome.receipt.text(11, 7), QStringLiteral("101.35"));
    EXPECT_EQ(outcome.receipt.text(10, 5), QStringLiteral("1.35"));
}

// The date of the last payment decides which totals carry on; the sums are written out as old part
// plus new part.
struct TotalsCase {
    const char* what;
    QDateTime lastPaid;
    double dayFees, monthFees; // 已交气费 and 已缴气费 afterwards
    float dayLate, monthLate;  // 交滞纳金 and 缴滞纳金 afterwards
};

// The day totals carry on only on the same date and the month totals only in the same month of the
// same year; otherwise they restart with this payment. A last payment on 1 November gives 20 for
// the day but 30 + 20 = 50 for the month. The 2007 case has the same day and month as the clock
// and still restarts both, so the year has to be compared as well.
TEST(Payment, DayAndMonthTotals) {
    // Before: 10 paid (late fee 1) on the last payment day, 30 (late fee 3) in its month.
    const TotalsCase cases[] = {
        {"same day", at(2008, 11, 3), 10 + 20, 30 + 20, 1 + 0.5f, 3 + 0.5f},
        {"same month", at(2008, 11, 1), 20, 30 + 20, 0.5f, 3 + 0.5f},
        {"new month", at(2008, 10, 3), 20, 20, 0.5f, 0.5f},
        {"same month a year before", at(2007, 11, 3), 20, 20, 0.5f, 0.5f},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.what);
        Counter counter({{ledger::上次交费日, c.lastPaid},
                         {ledger::已交气费, 10.0},
                         {ledger::交滞纳金, 1.0},
                         {ledger::已缴气费, 30.0},
                         {ledger::缴滞纳金, 3.0},
                         {ledger::本年已交, 100.0}});
        ASSERT_EQ(counter.pay(QStringLiteral("20"), QStringLiteral("30"), 0.5f).result,
                  Result::Posted);
        EXPECT_DOUBLE_EQ(counter.value(ledger::已交气费).toDouble(), c.dayFees);
        EXPECT_FLOAT_EQ(counter.value(ledger::已缴气费).toFloat(), float(c.monthFees));
        EXPECT_FLOAT_EQ(counter.value(ledger::交滞纳金).toFloat(), c.dayLate);
        EXPECT_FLOAT_EQ(counter.value(ledger::缴滞纳金).toFloat(), c.monthLate);
        // The year total goes on in all four cases, even when the last payment was in 2007: 100 +
        // 20 = 120.
        EXPECT_DOUBLE_EQ(counter.value(ledger::本年已交).toDouble(), 120);
        EXPECT_EQ(counter.value(ledger::上次交费日).toDateTime(), at(2008, 11, 3));
    }
}

// The receipt shows the number found in the file, padded to eight digits, and the file then holds
// the next one: 123 is printed as 00000123 and leaves 124. A missing file counts as 0 and leaves
// 1.
TEST(Payment, ReceiptNumberMissingFileAnd123) {
    for (const char* text : {"", "123"}) {
        SCOPED_TRACE(text);
        Counter counter;
        // An empty text stands for no file at all, not for an empty file.
        if (*text) {
            ASSERT_TRUE(writeFileAtomic(counter.folder.file(kReceiptNumberFile), text));
        }
        const PaymentOutcome outcome = counter.pay(QStringLiteral("60"), QStringLiteral("60"));
        ASSERT_EQ(outcome.result, Result::Posted);
        const QString shown = *text ? QStringLiteral("00000123") : QStringLiteral("00000000");
        EXPECT_EQ(outcome.receipt.text(2, 5), QStringLiteral("  单位:元 方  №: ") + shown);
        EXPECT_EQ(readReceiptNumberText(counter.folder.path()),
                  *text ? QStringLiteral("124") : QStringLiteral("1"));
    }
}

TEST(Payment, ReceiptCells) {
    Counter counter({{ledger::上欠, 30.0}, {ledger::月最低消费, 10.0}});
    // The fee is typed as 60.0 on purpose: cell (8, 7) repeats it as typed, while the cash in cell
    // (11, 7) is a formatted amount and reads 60.
    const PaymentOutcome outcome = counter.pay(QStringLiteral("60.0"), QStringLiteral("60"), 0,
                                               PaymentTrigger::EnterInCashBox);
    ASSERT_EQ(outcome.result, Result::Posted);
    const Sheet& r = outcome.receipt;
    // Row 7 and row 8 carry the two price shares of the 40 units, 20 at 2 making 40 and 20 at 3
    // making 60. Row 9 shows the new balance, 100 - 60 = 40.
    const CellText cells[] = {
        {1, 2, u"Meretonxx供气公司气费收据"},
        {2, 5, u" 单位:元 方  №: 00000000"},
        {3, 2, u"张三"},
        {3, 6, u"气费月份 08.9.1 - 08.10.1"},
        {4, 2, u"7"},
        {4, 4, u"用户地址 "},
        {4, 5, u"东村1组"},
        {5, 2, u"50"},
        {5, 4, u"90"},
        {5, 6, u"月最低消费"},
        {5, 7, u"10"},
        {6, 6, u"上期结欠"},
        {6, 7, u"30"},
        {7, 2, u"20"},
        {7, 3, u"50"},
        {7, 4, u"2"},
        {7, 5, u"40"},
        {7, 6, u"本次应收"},
        {7, 7, u"70"},
        {8, 2, u"20"},
        {8, 5, u"60"},
        {8, 7, u"60.0"},
        {9, 2, u"4"},
        {9, 5, u"10"},
        {9, 6, u"本期结欠"},
        {9, 7, u"40"},
        {10, 5, u"0"},
        {11, 1, u"实收金额(大写)陆拾元整"},
        {11, 6, u"   ￥:"},
        {11, 7, u"60"},
        {12, 5, u"2008年11月3日"},
    };
    expectCells(r, cells);
    // Asked at column 7, the sheet answers with the merged cell that starts at column 6.
    EXPECT_EQ(r.spanAt(3, 7), (SheetSpan{3, 6, 1, 2}));
    // Enter in the cash box appends the separator even to an empty reading record.
    EXPECT_TRUE(
        counter.value(ledger::分月止码).toString().endsWith(kRule + QStringLiteral("\r\n")));
}

// The trigger decides about the separator. With the OK button an empty reading record stays empty;
// Enter in the cash box then adds the line to the same empty record.
TEST(Payment, SeparatorAfterOkOnlyOnANonEmptyRecord) {
    Counter counter({{ledger::分月止码, QString()}});
    ASSERT_EQ(counter.pay(QStringLiteral("1"), QStringLiteral("1")).result, Result::Posted);
    EXPECT_EQ(counter.value(ledger::分月止码).toString(), QString());
    ASSERT_EQ(
        counter.pay(QStringLiteral("1"), QStringLiteral("1"), 0, PaymentTrigger::EnterInCashBox)
            .result,
        Result::Posted);
    EXPECT_EQ(counter.value(ledger::分月止码).toString(), kRule + QStringLiteral("\r\n"));
}

// What is typed, and how the refusal shows: the result, the message if there is one, and the box
// that gets the focus. Cases that leave out the focus expect it unchanged.
struct RefusalCase {
    const char* fee;
    const char* cash;
    Result result;
    const char16_t* message; // none: no message
    PaymentOutcome::Focus focus = PaymentOutcome::Focus::Unchanged;
};

TEST(Payment, RefusalsChangeNothing) {
    using Focus = PaymentOutcome::Focus;
    const char16_t* const badFee = u"实收气费金额不正确,请重新填写";
    const char16_t* const badCash = u"实收现金金额不正确,请重新填写";
    // The fee is judged before the cash: with 1e300 in both boxes the message is about the fee.
    // Empty cash with a fee of 50 is too little cash rather than a bad amount, and a fee of 0 with
    // empty cash does nothing, silently. An amount may also be refused for its size although it is
    // made of plain digits, or for a third decimal, as in 10.004.
    const RefusalCase cases[] = {
        {"", "100", Result::Refused, u"您还未填入实收气费数目", Focus::FeeBox},
        {"  ", "100", Result::Refused, u"您还未填入实收气费数目", Focus::FeeBox},
        {"50", "", Result::Refused, u"实收现金不能小于实收气费加滞纳金,否则你要短款了"},
        {"0", "", Result::NothingDone, nullptr},
        {"0", " ", Result::NothingDone, nullptr},
        {"-5", "10", Result::Refused, badFee, Focus::FeeBox},
        {"1e300", "1e300", Result::Refused, badFee, Focus::FeeBox},
        {"9999999999999", "9999999999999", Result::Refused, badFee, Focus::FeeBox},
        {"10", "-1", Result::Refused, badCash, Focus::CashBox},
        {"10", "1e300", Result::Refused, badCash, Focus::CashBox},
        // Only a plain amount as a whole is a fee: no first digits booked, no receipt number
        // used for them.
        {"abc", "", Result::Refused, badFee, Focus::FeeBox},
        {"1,234", "2000", Result::Refused, badFee, Focus::FeeBox},
        {"12abc", "100", Result::Refused, badFee, Focus::FeeBox},
        {"1e2", "100", Result::Refused, badFee, Focus::FeeBox},
        {"0x10", "100", Result::Refused, badFee, Focus::FeeBox},
        {"-0", "100", Result::Refused, badFee, Focus::FeeBox},
        {"+5", "100", Result::Refused, badFee, Focus::FeeBox},
        {"１２", "100", Result::Refused, badFee, Focus::FeeBox},
        {"10.004", "100", Result::Refused, badFee, Focus::FeeBox},
        {"10", "12abc", Result::Refused, badCash, Focus::CashBox},
        {"10", "1,000", Result::Refused, badCash, Focus::CashBox},
        {"10", "20.001", Result::Refused, badCash, Focus::CashBox},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.fee) + " / " + c.cash);
        Counter counter;
        const QList<QVariant> before = counter.folder.record(1);
        const PaymentOutcome outcome =
            counter.pay(QString::fromUtf8(c.fee), QString::fromUtf8(c.cash));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.focus, c.focus);
        EXPECT_EQ(counter.dialogs.texts(Kind::Inform),
                  c.message ? QStringList{QString::fromUtf16(c.message)} : QStringList());
        // From here on the side effects are checked: record, number file, undo copy and log must
        // all be as they were before the attempt.
        EXPECT_EQ(counter.folder.record(1), before);
        EXPECT_FALSE(fileExists(counter.folder.file(kReceiptNumberFile)));
        EXPECT_FALSE(fileExists(counter.folder.file(kPaymentUndoFolder)));
        EXPECT_TRUE(counter.folder.session.logText.isEmpty());
    }
}

// The handle comes from a function because it can only be built once the folder has its two
// customers and their identities. The lambdas capture nothing, which lets them convert to the
// plain function pointer.
struct StaleHandleCase {
    const char* what;
    LedgerRecord (*handle)(LedgerFolder& folder);
    bool ledgerClosed;
};

// A handle that stands for no customer any more books nothing on the customer who stands at its
// place now: it is refused as no customer chosen, uses no receipt number and makes no undo copy.
TEST(Payment, AHandleOfNoCustomerBooksNothingAndUsesNoReceiptNumber) {
    const StaleHandleCase cases[] = {
        {"another customer at its number",
         [](LedgerFolder& f) {
             // Number 1 is a valid place, but the identity belongs to record 2, so a check of the
             // number alone would book on the wrong customer.
             return LedgerRecord{1, f.ledgerRecord(2).identity};
         },
         false},
        {"past the last record",
         [](LedgerFolder&) {
             // The ledger holds two customers, so 3 is the first number past the end.
             return LedgerRecord{3, 0};
         },
         false},
        {"before the first record", [](LedgerFolder&) { return LedgerRecord{}; }, false},
        {"the ledger closed", [](LedgerFolder& f) { return f.ledgerRecord(1); }, true},
    };
    for (const StaleHandleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Counter counter;
        LedgerFolder& folder = counter.folder;
        TableEngine& engine = folder.session.engine;
        folder.addCustomer(QStringLiteral("李四"), QStringLiteral("8"), standardCustomer());
        // Both records get a nonzero identity first; otherwise the mismatched handle of the first
        // case might not differ from a good one.
        for (const int record : {1, 2}) {
            folder.goTo(record);
            ASSERT_NE(engine.giveIdentity(), 0);
        }
        const QList<QList<QVariant>> before = {folder.record(1), folder.record(2)};
        // Built before the ledger is closed, so in the last case the handle was good when it was
        // taken.
        const LedgerRecord handle = c.handle(folder);
        if (c.ledgerClosed)
            engine.close(kLedgerAlias);
        // Amounts that would be booked on any customer of the ledger.
        folder.session.currentLateFee = Fen::fromFen(135);
        // Calls postPayment directly, because Counter::pay() would fetch a fresh, valid handle for
        // record 1.
        const PaymentOutcome outcome =
            postPayment(folder.session, handle, {QStringLiteral("60"), QStringLiteral("70")},
                        PaymentTrigger::OkButton, counter.dialogs, counter.clock);
        EXPECT_EQ(outcome.result, Result::Refused);
        EXPECT_EQ(counter.dialogs.texts(Kind::Inform),
                  QStringList{QStringLiteral("您还没有选中待交费用户")});
        // The late fee stays in the session after a refusal; only a booked payment clears it.
        EXPECT_EQ(folder.session.currentLateFee, Fen::fromFen(135));
        EXPECT_FALSE(fileExists(folder.file(kReceiptNumberFile)));
        EXPECT_FALSE(QFileInfo::exists(folder.file(kPaymentUndoFolder)));
        EXPECT_TRUE(folder.session.logText.isEmpty());
        // The ledger has to be open again before the records can be read and compared.
        if (c.ledgerClosed)
            ASSERT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));
        EXPECT_EQ((QList<QList<QVariant>>{folder.record(1), folder.record(2)}), before);
    }
}

// Spaces and tabs around an amount are dropped before it is checked and before it is printed: the
// receipt shows 60.5 although the fee was typed with blanks on both sides.
TEST(Payment, BlanksAroundTheAmountsAreSetAside) {
    Counter counter;
    const PaymentOutcome outcome = counter.pay(QStringLiteral(" 60.5 "), QStringLiteral("\t100 "));
    ASSERT_EQ(outcome.result, Result::Posted);
    EXPECT_EQ(counter.value(ledger::用户欠费).toDouble(), 39.5);
    EXPECT_EQ(counter.value(ledger::本年已交).toDouble(), 60.5);
    EXPECT_TRUE(counter.value(ledger::备).toString().contains(QStringLiteral("交气费:60.5元")));
    EXPECT_EQ(outcome.receipt.text(8, 7), QStringLiteral("60.5"));
}

TEST(Payment, AFailedUndoCopyDoesNotStopThePayment) {
    Counter counter;
    // A plain file where the undo folder belongs keeps the copy from being written. The payment
    // goes through all the same, without any dialog.
    ASSERT_TRUE(writeFileAtomic(counter.folder.file(kPaymentUndoFolder), "x"));
    EXPECT_EQ(counter.pay(QStringLiteral("60"), QStringLiteral("60")).result, Result::Posted);
    EXPECT_TRUE(counter.dialogs.calls().isEmpty());
    EXPECT_EQ(counter.value(ledger::用户欠费).toDouble(), 40.0);
}

TEST(Payment, UnwritableReceiptNumberRefusesThePayment) {
    Counter counter;
    const QList<QVariant> before = counter.folder.record(1);
    // A folder in the place of the number file: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(counter.folder.file(kReceiptNumberFile) + QStringLiteral("/x")));
    const PaymentOutcome outcome = counter.pay(QStringLiteral("60"), QStringLiteral("60"));
    // Failed, not Refused: the amounts were fine, but the number could not be stored. The record
    // is unchanged, so the booking depends on the number having been stored first.
    EXPECT_EQ(outcome.result, Result::Failed);
    // One message must appear; its wording is left open here.
    EXPECT_EQ(counter.dialogs.texts(Kind::Inform).size(), 1);
    EXPECT_EQ(counter.folder.record(1), before);
    EXPECT_TRUE(counter.folder.session.logText.isEmpty());
}

// A process killed at any step leaves the payment wholly booked or not at all, and a booked
// payment's receipt number is never handed out again.
TEST(Payment, CrashAtAnyStepIsAllOrNothingAndNumbersNeverRepeat) {
    // The steps show the order of the writes. Up to step 2 the number is still 41 and nothing is
    // booked; at step 3 the file already says 42 but the record is untouched; from step 4 the
    // payment is booked. A crash at step 3 therefore skips number 41, which is accepted, whereas
    // booking first could give one number to two payments.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        Counter counter;
        ASSERT_TRUE(writeFileAtomic(counter.folder.file(kReceiptNumberFile), "41"));
        const QList<QVariant> before = counter.folder.record(1);
        // The crashing payment runs in a session of its own, so its handle is taken from that
        // session's engine and not from the counter's. The result must be true, which keeps the
        // test from passing on a step that was never reached.
        ASSERT_TRUE(crashedAtStep(counter.folder, step, [&](Session& session) {
            postPayment(session, ledgerRecordAt(session.engine, 1),
                        {QStringLiteral("60"), QStringLiteral("60")}, PaymentTrigger::OkButton,
                        counter.dialogs, counter.clock);
        }));
        const QList<QVariant> after = counter.folder.record(1);
        const bool booked = step >= 4;
        if (booked) {
            // Field numbers start at 1 and list positions at 0, hence the - 1.
            EXPECT_EQ(after.at(ledger::用户欠费 - 1).toDouble(), 40.0);
            EXPECT_EQ(after.at(ledger::本费计 - 1).toDouble(), 0.0);
            EXPECT_EQ(after.at(ledger::费起月 - 1).toDateTime(), at(2008, 10, 1));
            EXPECT_TRUE(
                after.at(ledger::备 - 1).toString().contains(QStringLiteral("交气费:60元")));
        } else {
            EXPECT_EQ(after, before);
        }
        const qint64 next = readReceiptNumber(counter.folder.path());
        EXPECT_EQ(next, step >= 3 ? 42 : 41);
        // The next payment takes a number the crashed one did not show on a booked receipt.
        const PaymentOutcome again = counter.pay(QStringLiteral("1"), QStringLiteral("1"));
        ASSERT_EQ(again.result, Result::Posted);
        // After steps 1 and 2 the number 41 may be used again, because no booked receipt carries
        // it.
        if (booked) {
            EXPECT_NE(again.receipt.text(2, 5).right(8), QStringLiteral("00000041"));
        }
    }
}

} // namespace
} // namespace vt::test
