/*
 * Runs batchSettlement over small ledgers and checks what it books, prints, archives and says.
 * Batch creates the customers, queues the clerk's answers and collects the receipts passed to its
 * callback; run() starts the walk at a given record. The first tests follow successful walks, with
 * late fees, small balances, the viewing question and the end of the ledger, and then the ways to
 * decline or cancel. The later ones break the walk off, by a crash at a numbered step or by
 * failing writes, and compare the ledger with a copy taken before.
 */
#include "billing/batch_settlement.h"
#include "billing/billing_test_support.h"
#include "billing/step_hook.h"
#include "platform/money_numerals.h"
#include "store/receipt_number.h"
#include "support/failing_vfs.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;
using Result = BatchSettlementOutcome::Result;
// The line of 41 dashes that a settlement adds to 分月止码 and 备 to close the entries so far.
const QString kRule = QString(41, u'-');

struct Batch {
    LedgerFolder folder;
    // Texts pile up over several run() calls on the same Batch, so a test that runs twice sees the
    // questions of both runs.
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 11, 3, 9, 30)};
    QList<Sheet> receipts;

    // Customers named A, B, … with these balances (charges cleared, one reading line).
    explicit Batch(const QList<double>& balances = {}) {
        for (qsizetype i = 0; i < balances.size(); ++i)
            add(QString(QChar(char16_t(u'A' + i))), {{ledger::用户欠费, balances.at(i)}});
    }
    void add(const QString& name, const FieldValues& extra) {
        // An unsettled reading from 50 to 90 for the period from 1 September to 1 October. 分月止码
        // has one line and no rule yet, so the rule added by a settlement can be recognised.
        FieldValues values{{ledger::上次表数, 50.0},
                           {ledger::本次表数, 90.0},
                           {ledger::本次日, at(2008, 10, 1)},
                           {ledger::费起月, at(2008, 9, 1)},
                           {ledger::营占比, 1.0},
                           {ledger::生价, 2.0},
                           {ledger::分月止码, QStringLiteral("抄表\r\n")}};
        values.append(extra);
        folder.addCustomer(name, QStringLiteral("N") + name, values);
    }
    // The count typed and the settlement confirmed; the viewing answers may follow.
    ScriptedDialogs& confirmCount(int n) { return dialogs.answerInteger(n).answerYes(); }
    // Settles from the given record onwards; 0 stands for no current customer. Each receipt is
    // copied into the list, in the order in which it is handed on.
    BatchSettlementOutcome run(int from) {
        return batchSettlement(folder.session, folder.ledgerRecord(from), dialogs, clock,
                               [this](const Sheet& receipt, int) { receipts << receipt; });
    }
    double balance(int record) { return folder.read(record, ledger::用户欠费).toDouble(); }
};

TEST(BatchSettlement, SettlesTheWholeYuanLikeACounterPayment) {
    Batch batch({35.6});
    // The Yes inside confirmCount allows the settlement; the second one answers the viewing
    // question for the single receipt.
    batch.confirmCount(1).answerYes();
    const BatchSettlementOutcome outcome = batch.run(1);
    ASSERT_EQ(outcome.result, Result::Walked);
    EXPECT_EQ(outcome.settled, 1);
    // 35.6 splits into 35 paid and about 0.6 carried. 上欠 must equal the stored balance exactly, so
    // it is compared with that balance and not with 0.6, which the subtraction 35.6 - 35 does not
    // give exactly in doubles. The old period closes as well: 上次表数 takes over the 90 and 费起月 moves
    // on to 1 October.
    const std::pair<int, QVariant> expected[] = {
        {ledger::用户欠费, batch.balance(1)},
        {ledger::上欠, batch.balance(1)},
        {ledger::本年已交, 35.0},
        {ledger::已交气费, 35.0},
        {ledger::上次交费日, at(2008, 11, 3)},
        {ledger::经办员, QStringLiteral("管理员")},
        {ledger::上次表数, 90.0},
        {ledger::费起月, at(2008, 10, 1)},
        {ledger::分月止码, QStringLiteral("抄表\r\n") + kRule + QStringLiteral("\r\n")},
        {ledger::备, QStringLiteral("      2008年11月3日交气费:35元 滞纳金:0 气表数 50-90 "
                                    "经办人:管理员\r\n") +
                         kRule + QStringLiteral("\r\n")},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(batch.folder.read(1, field), value) << field;
    // The fraction stays owing, unrounded.
    EXPECT_NEAR(batch.balance(1), 0.6, 1e-9);

    ASSERT_EQ(batch.receipts.size(), 1);
    const Sheet& receipt = batch.receipts.first();
    EXPECT_EQ(receipt.text(1, 1), QStringLiteral("        Meretonxx供气公司气费收据"));
    EXPECT_EQ(receipt.cell(1, 1).fontSize, 46);
    EXPECT_FALSE(receipt.cell(1, 1).bold);
    EXPECT_EQ(receipt.text(2, 1), QString(40, u' ') + QStringLiteral("单位:元 方   №:"));
    EXPECT_EQ(receipt.text(3, 6), QStringLiteral("抄表日期 08.9.1 - 08.10.1"));
    EXPECT_EQ(receipt.text(7, 7), QStringLiteral("35.6"));
    EXPECT_EQ(receipt.text(8, 7), QStringLiteral("35"));
    EXPECT_EQ(receipt.text(9, 6), QStringLiteral("本期结存"));
    // Paid less owed, 35 - 35.6: a negative figure on the receipt is money the customer still
    // owes.
    EXPECT_EQ(receipt.text(9, 7), QStringLiteral("-0.6"));
    EXPECT_EQ(receipt.text(11, 1), QStringLiteral("实收金额(大写)") + capitalMoney(35));
    EXPECT_EQ(receipt.text(11, 7), QStringLiteral("35"));
    EXPECT_EQ(receipt.text(12, 1), QString(36, u' ') + QStringLiteral("2008年11月3日"));
    // Lists are equal only if their elements come in the same order, so the sequence in which the
    // spans are added is fixed here too.
    EXPECT_EQ(receipt.spans, (QList<SheetSpan>{{1, 1, 1, 7},
                                               {2, 1, 1, 7},
                                               {11, 1, 1, 5},
                                               {12, 1, 1, 7},
                                               {4, 2, 1, 2},
                                               {4, 5, 1, 3},
                                               {3, 2, 1, 4},
                                               {3, 6, 1, 2}}));
    // No receipt number is used, no log line written.
    EXPECT_FALSE(QFile::exists(batch.folder.file(kReceiptNumberFile)));
    EXPECT_TRUE(batch.folder.session.logText.isEmpty());
    EXPECT_EQ(batch.folder.session.windowMode, WindowMode::BatchReceipt);
}

TEST(BatchSettlement, LateFeeIsRecordedAndReceivedOnTop) {
    // The balance of 20.4 is made up of the carried 13.5 and the current charge of 6.9. Only the
    // carried part bears a late fee in this case.
    Batch batch;
    // 13.5 carried since 24 October: 10 days × 1 % = 1.35; the current charge has no deadline.
    batch.add(QStringLiteral("甲"), {{ledger::用户欠费, 20.4},
                                     {ledger::上欠, 13.5},
                                     {ledger::上次交费日, at(2008, 10, 24)},
                                     {ledger::本费计, 6.9},
                                     {ledger::缴滞纳金, 1.0f},
                                     {ledger::累交滞纳金, 2.0f}});
    batch.confirmCount(1).answerYes();
    batch.run(1);
    ASSERT_EQ(batch.receipts.size(), 1);
    const Sheet& receipt = batch.receipts.first();
    EXPECT_EQ(receipt.text(10, 5), QStringLiteral("1.35"));
    EXPECT_EQ(receipt.text(8, 7), QStringLiteral("20"));
    // The 20 whole yuan plus the late fee of 1.35. The fee is received on top and not taken from
    // the balance, which drops by 20 only, from 20.4 to 0.4.
    EXPECT_EQ(receipt.text(11, 7), QStringLiteral("21.35"));
    EXPECT_EQ(receipt.text(11, 1), QStringLiteral("实收金额(大写)") + capitalMoney(21.35));
    EXPECT_NEAR(batch.balance(1), 0.4, 1e-9);
    // A new month: the month's late fees restart; the year's grow.
    EXPECT_NEAR(batch.folder.read(1, ledger::缴滞纳金).toDouble(), 1.35, 1e-6);
    // The year's total goes from 2 to 3.35, while the 1 that stood in 缴滞纳金 is replaced by 1.35 and
    // not added to. These fields were given as floats, hence the wider tolerance.
    EXPECT_NEAR(batch.folder.read(1, ledger::累交滞纳金).toDouble(), 3.35, 1e-6);
    EXPECT_EQ(batch.folder.read(1, ledger::本费计).toDouble(), 0.0);
    EXPECT_EQ(batch.folder.read(1, ledger::最后交款日).toString(), QString());
    // The fee worked out for a customer must not stay behind in the session once the walk is over.
    EXPECT_TRUE(batch.folder.session.currentLateFee.isZero());
}

// N = 5 from the third of six: 3 to 6 walked, the end of the ledger reached first.
TEST(BatchSettlement, WalksNCustomersAndPassesOverSmallBalances) {
    // From record 3, 35.6 pays 35 and the 1 pays 1, so exactly one yuan is enough to be settled.
    // The 0.99 and the credit of -5 are passed over, which leaves two settled out of four visited.
    Batch batch({50, 50, 35.6, 0.99, 1, -5});
    batch.confirmCount(5).answerYes().answerYes();
    const BatchSettlementOutcome outcome = batch.run(3);
    EXPECT_EQ(outcome.settled, 2);
    // The walk ran off the end before the count was used up, so there is no last name and the
    // message below has nothing between 至 and (含).
    EXPECT_EQ(outcome.lastName, QString());
    EXPECT_EQ(batch.balance(1), 50.0);
    EXPECT_NEAR(batch.balance(3), 0.6, 1e-9);
    EXPECT_EQ(batch.balance(4), 0.99);
    EXPECT_EQ(batch.balance(5), 0.0);
    EXPECT_EQ(batch.balance(6), -5.0);
    EXPECT_EQ(batch.dialogs.texts(Kind::Inform),
              QStringList(QStringLiteral("C(含)以下至(含)有2户欠费整数部分现已全部结清,"
                                         "尾数部分带入下次结算\r\n结算前的数据已备份在 "
                                         "11\\2008年11月3日-批量结算-093000.bf")));
    EXPECT_TRUE(batch.folder.session.engine.atEnd());

    // A count that runs out inside the ledger names the customer it ran out at.
    Batch second({0.5, 0.2, 9});
    // No Yes is queued: with nobody owing a whole yuan the confirmation is not asked.
    second.dialogs.answerInteger(2);
    const BatchSettlementOutcome none = second.run(1);
    EXPECT_EQ(none.lastName, QStringLiteral("B"));
    EXPECT_FALSE(none.archive); // nothing to settle: nothing archived
    EXPECT_EQ(second.dialogs.texts(Kind::Inform),
              QStringList(QStringLiteral("A(含)以下至B(含)无人欠费或欠费少于1元")));
    // The third customer does owe enough but lies beyond the count of 2.
    EXPECT_EQ(second.balance(3), 9.0);
}

TEST(BatchSettlement, ViewingQuestionStopsForTheRunOnceAnsweredNo) {
    Batch batch({5, 6, 7, 8});
    batch.confirmCount(2).answerYes().answerYes();
    batch.run(1);
    // The second run starts at the third customer. Its first viewing question gets a No, and
    // nothing is queued for the fourth customer.
    batch.confirmCount(2).answerNo();
    batch.run(3);
    // Two questions from the first run and one from the second, where the No spared the fourth
    // customer's question.
    EXPECT_EQ(batch.dialogs.texts(Kind::AskYesNo), QStringList(3, kBatchViewingQuestion));
    EXPECT_TRUE(batch.folder.session.batchViewingStopped);
    // Later runs go through without a stop.
    Batch later({5, 6});
    later.folder.session.batchViewingStopped = true;
    later.confirmCount(2);
    EXPECT_EQ(later.run(1).settled, 2);
    EXPECT_TRUE(later.dialogs.texts(Kind::AskYesNo).isEmpty());
    EXPECT_TRUE(later.dialogs.unexpected().isEmpty());
}

// Before anything is booked the clerk is asked, with No as the default answer, how many will be
// settled from whom and for how much; No changes nothing.
TEST(BatchSettlement, NothingIsBookedUnlessTheClerkConfirmsWhomAndHowMuch) {
    // Three customers are looked at and two owe at least one yuan. The sum takes whole yuan per
    // customer, 35 + 12 = 47, and leaves out both the fractions and the 0.5 of the second.
    const QString question =
        QStringLiteral("从用户 A 开始的3户中有2户欠费1元以上,将结清其欠费的整数部分共47元"
                       "(零头结转到下期),您确定要结算吗?");
    for (const bool yes : {false, true}) {
        Batch batch({35.6, 0.5, 12.2});
        // Starting from None shows whether a declined run leaves the window mode alone, since a
        // completed one switches it to BatchReceipt.
        batch.folder.session.windowMode = WindowMode::None;
        // With viewing stopped, the confirmation is the only yes/no question, so a single answer
        // is enough for either pass.
        batch.folder.session.batchViewingStopped = true;
        const auto before = batch.folder.records();
        batch.dialogs.answerInteger(3);
        yes ? batch.dialogs.answerYes() : batch.dialogs.answerNo();
        const BatchSettlementOutcome outcome = batch.run(1);
        EXPECT_TRUE(batch.dialogs.unexpected().isEmpty()) << yes;
        EXPECT_EQ(batch.dialogs.texts(Kind::AskYesNoDefaultNo), QStringList(question)) << yes;
        // Call 0 is the box for the count and call 1 the confirmation. value() gives an empty
        // entry if the call is absent, so the test fails without reading past the list.
        EXPECT_EQ(batch.dialogs.calls().value(1).title, QStringLiteral("提醒询问：")) << yes;
        if (yes) {
            EXPECT_EQ(outcome.result, Result::Walked);
            EXPECT_EQ(outcome.settled, 2);
            EXPECT_NEAR(batch.balance(1), 0.6, 1e-9);
            EXPECT_NEAR(batch.balance(3), 0.2, 1e-9);
            continue;
        }
        EXPECT_EQ(outcome.result, Result::Declined);
        EXPECT_EQ(batch.folder.records(), before);
        EXPECT_FALSE(outcome.archive);
        EXPECT_TRUE(batch.receipts.isEmpty());
        EXPECT_TRUE(batch.dialogs.texts(Kind::Inform).isEmpty());
        EXPECT_FALSE(QFile::exists(batch.folder.file(kReceiptNumberFile)));
        EXPECT_EQ(batch.folder.session.windowMode, WindowMode::None);
    }
}

// Refusals and cancels: the right message (or none), the ledger unchanged.
TEST(BatchSettlement, BadCountsAndCancelsChangeNothing) {
    struct Case {
        const char* what;
        int from;             // the current record; 0 = none
        std::optional<int> n; // nullopt = the box is cancelled
        Result result;
        QString message;
    };
    // Zero and negative counts visit nobody. They still end as Walked, with the ordinary message
    // for nothing to settle and an empty last name.
    const QString none = QStringLiteral("A(含)以下至(含)无人欠费或欠费少于1元");
    const Case cases[] = {
        {"no customer", 0, 5, Result::NoCustomer, kBatchNoCustomerMessage},
        {"cancelled", 1, std::nullopt, Result::Cancelled, QString()},
        {"zero", 1, 0, Result::Walked, none},
        {"negative", 1, -3, Result::Walked, none},
    };
    for (const Case& c : cases) {
        Batch batch({12, 30});
        const auto before = batch.folder.records();
        // Without a current customer the count box does not open, so no answer is queued for that
        // case.
        if (c.from > 0 && c.n)
            batch.dialogs.answerInteger(*c.n);
        else if (c.from > 0)
            batch.dialogs.answerCancel();
        const BatchSettlementOutcome outcome = batch.run(c.from);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.settled, 0) << c.what;
        EXPECT_FALSE(outcome.archive) << c.what;
        EXPECT_EQ(batch.folder.records(), before) << c.what;
        EXPECT_EQ(batch.dialogs.texts(Kind::Inform),
                  c.message.isEmpty() ? QStringList() : QStringList(c.message))
            << c.what;
        EXPECT_TRUE(batch.receipts.isEmpty()) << c.what;
    }
}

// A crash at a step of the `nth` settlement: every customer is settled whole or untouched, and
// each receipt handed on stands for a committed booking.
struct Crash {
    Batch batch{{12.5, 30.25, 7}};
    // Members are initialised in the order of their declaration, so this must stay below batch,
    // whose ledger it reads.
    QList<QList<QVariant>> before = batch.folder.records();

    ::testing::AssertionResult run(int step, int nth, bool viewing) {
        // Viewing decides how bookings are committed: one customer at a time while receipts are
        // viewed, all together once viewing is stopped.
        batch.folder.session.batchViewingStopped = !viewing;
        batch.confirmCount(3);
        if (viewing)
            batch.dialogs.answerYes().answerYes().answerYes();
        const QString receipts = batch.folder.file(QStringLiteral("receipts.txt"));
        // The receipts handed on are noted in a file in the ledger folder, which is read back
        // after the crash to see how far the callback got.
        const ::testing::AssertionResult crashed = crashedAtStep(
            batch.folder, step,
            [&](Session& session) {
                // The settlement works on the session passed in by crashedAtStep, so the starting
                // record is taken from that session's engine as well.
                batchSettlement(session, ledgerRecordAt(session.engine, 1), batch.dialogs,
                                batch.clock, [&](const Sheet& sheet, int) {
                                    QFile file(receipts);
                                    file.open(QIODevice::Append);
                                    // Cell (3, 2) carries the customer's name, which is enough to
                                    // tell the receipts apart.
                                    file.write(sheet.text(3, 2).toUtf8() + "\n");
                                    file.flush();
                                });
            },
            nth);
        QFile file(receipts);
        // If no receipt was handed on there is no file; opening it then fails and the list of
        // names comes out empty.
        file.open(QIODevice::ReadOnly);
        receiptNames = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return crashed;
    }
    // Which customers are settled; fails on any customer half settled.
    QList<bool> settled() {
        const auto after = batch.folder.records();
        // The whole yuan of 12.5, 30.25 and 7. These balances and their remainders 0.5, 0.25 and 0
        // are exact in binary, so the checks below can compare doubles without a tolerance.
        const double paid[] = {12, 30, 7};
        QList<bool> result;
        for (int i = 0; i < 3; ++i) {
            // Any difference in the record marks the customer as touched. From then on the
            // payment, balance, cleared charge, note and closing rule must all be there, which is
            // how a half booking is caught.
            const bool done = after[i] != before[i];
            if (done) {
                EXPECT_EQ(after[i][ledger::本年已交 - 1].toDouble(), paid[i]) << i;
                EXPECT_EQ(after[i][ledger::用户欠费 - 1].toDouble(),
                          before[i][ledger::用户欠费 - 1].toDouble() - paid[i])
                    << i;
                EXPECT_EQ(after[i][ledger::本费计 - 1].toDouble(), 0.0) << i;
                EXPECT_TRUE(after[i][ledger::备 - 1].toString().contains(QStringLiteral("经办人")))
                    << i;
                EXPECT_TRUE(after[i][ledger::分月止码 - 1].toString().endsWith(
                    kRule + QStringLiteral("\r\n")))
                    << i;
            }
            result << done;
        }
        return result;
    }
    // Filled by run() with the names of the receipts handed on before the crash, in that order.
    QStringList receiptNames;
};

TEST(BatchSettlement, CrashWhileViewingLeavesEarlierCustomersSettled) {
    // Each customer commits on its own while the receipts are viewed.
    for (int step : {2, 4}) {
        Crash crash;
        ASSERT_TRUE(crash.run(step, 2, true)) << step;
        // The crash hits the second customer. Step 2 comes before that customer's commit and step
        // 4 after it, but both come before the receipt is handed on, so A is the only name in
        // either case.
        const bool second = step == 4;
        EXPECT_EQ(crash.settled(), (QList<bool>{true, second, false})) << step;
        EXPECT_EQ(crash.receiptNames, QStringList({QStringLiteral("A")})) << step;
    }
}

TEST(BatchSettlement, CrashInAGroupTakesTheWholeGroupBack) {
    // Viewing stopped: the three commit together, their receipts only after the commit.
    Crash crash;
    // The crash comes at step 2 of the third customer. The first two have been through that step
    // already and must still be undone, because the group has not been committed.
    ASSERT_TRUE(crash.run(2, 3, false));
    EXPECT_EQ(crash.settled(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(crash.receiptNames.isEmpty());
    Crash late;
    // Step 4 is first reached after the commit of the whole group, so its first occurrence already
    // finds all three settled.
    ASSERT_TRUE(late.run(4, 1, false));
    EXPECT_EQ(late.settled(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(late.receiptNames.isEmpty()); // committed, the crash before the receipts
}

// A full disk in the walk: the walk stops at the first failed write and counts the customers
// not walked as not settled (once a write failed, the ledger may not even read, and they would
// be passed over as owing nothing; the exec'd DiskFaults test meets that case).
TEST(BatchSettlement, AFailedWriteStopsTheWalkAndCountsTheRest) {
    Batch batch({5, 6, 7, 8});
    Session& session = batch.folder.session;
    const QList<QList<QVariant>> before = batch.folder.records();
    {
        // Created before the ledger is reopened, because SQLite ties a connection to its VFS when
        // it is opened; a ledger left open would not see the failures.
        FailingVfs failing(FailingVfs::Mode::EveryWriteOnceArmed);
        session.engine.closeAll();
        ASSERT_TRUE(openLedger(session.engine, session.programFolder));
        // With viewing stopped the four customers belong to one group.
        session.batchViewingStopped = true;
        batch.confirmCount(4);
        // Arming waits for step 1 so that the safety archive can still be written. Failing earlier
        // would end the run before the walk began.
        setBillingStepHook([&failing](int at) {
            if (at == 1) // the safety archive is written
                failing.arm();
        });
        const BatchSettlementOutcome outcome = batch.run(1);
        // The hook holds a reference to failing and outlives the call, so it is removed before
        // that object goes out of scope.
        setBillingStepHook({});
        EXPECT_GT(FailingVfs::failures(), 0);
        // The first customer's write already fails. All four count as failed, including those
        // never visited, and the last name is still that of the fourth customer.
        EXPECT_EQ(outcome.settled, 0);
        EXPECT_EQ(outcome.failed, 4);
        EXPECT_EQ(outcome.lastName, QStringLiteral("D"));
        EXPECT_TRUE(batch.dialogs.texts(Kind::Inform)
                        .value(0)
                        .contains(QStringLiteral(
                            "另有4户未能记入用户数据,这些用户没有改变,请稍后重新结算")));
        // The connection must be closed while the failing VFS still exists, since it goes through
        // it.
        session.engine.closeAll();
    }
    // The records are compared only after reopening without the failing VFS, so this reads what is
    // really in the file.
    ASSERT_TRUE(openLedger(session.engine, session.programFolder));
    EXPECT_EQ(batch.folder.records(), before);
}

} // namespace
} // namespace vt::test
