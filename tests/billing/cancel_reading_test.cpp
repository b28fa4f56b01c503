/*
 * Posts a meter reading for a customer and takes it back with cancelReading, then compares the
 * whole ledger with snapshots taken before and after the reading. The helpers read and cancel do
 * the two halves on one BatchRun, whose clock and ledger they share. A cancel works from the copy
 * made by the reading, so read has to come first; the test without a copy shows what happens
 * otherwise. Further tests cover customers of one name, the log line and a process that ends
 * halfway.
 */
#include "billing/batch_test_support.h"
#include "billing/meter_reading.h"
#include "platform/numbers.h"
#include "store/log_file.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

void read(BatchRun& run, int record) {
    ScriptedDialogs quiet;
    const QString name = run.folder.read(record, ledger::用户名称).toString();
    ASSERT_EQ(postMeterReading(
                  run.folder.session, run.folder.ledgerRecord(record),
                  {name, QStringLiteral("110"), QStringLiteral("0"), QStringLiteral("20261213")},
                  quiet, run.clock)
                  .result,
              ReadingOutcome::Result::Posted);
}

BatchResult cancel(BatchRun& run, int record) {
    return cancelReading(run.folder.session, run.folder.ledgerRecord(record), run.dialogs,
                         run.clock);
}

TEST(CancelReading, PutsTheRecordBackInItsPlaceForFirstMiddleAndLast) {
    for (int record = 1; record <= 3; ++record) {
        SCOPED_TRACE(record);
        BatchRun run;
        const auto before = run.folder.records();
        read(run, record);
        // If the reading had changed nothing, the comparison with `before` after the cancel would
        // pass without proving anything.
        ASSERT_NE(run.folder.records(), before);
        expectCancelPutsBack(
            run.folder, run.dialogs, record, before,
            [&] { return cancel(run, record) == BatchResult::Done; },
            QStringLiteral("注意:检测到备份文件的时间为"),
            QStringLiteral(",您欲将用户 %1 的数据恢复到本次抄表以前状态?别忘了重新抄表哦 ＾＿＾")
                .arg(run.folder.read(record, ledger::用户名称).toString()));
    }
}

TEST(CancelReading, NoCopyChangesNothing) {
    BatchRun run;
    const auto before = run.folder.records();
    EXPECT_EQ(cancel(run, 2), BatchResult::Unchanged);
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("没有找到该用户的抄表备份数据,本功能仅在用户抄表后有效,"
                                         "请确认该用户刚才是否已抄表")});
    EXPECT_EQ(run.folder.records(), before);
    EXPECT_TRUE(run.folder.session.logText.isEmpty());
}

// Two customers of one name (without numbers, or of one number), both read: each has its own
// copy, and a cancel puts back the record it is asked for and leaves the other as it is.
TEST(CancelReading, TwoCustomersOfOneNameEachGetTheirOwnRecordBack) {
    for (const QString& number : {QString(), QStringLiteral("5")}) {
        SCOPED_TRACE(number.toStdString());
        BatchRun run;
        run.folder.goTo(1);
        // The change goes to the current record, hence the goTo(1) before it. The customer added
        // next becomes record 4, the number expectEachCancelTakesItsOwnCopy works with.
        ASSERT_TRUE(run.folder.session.engine.modify({{ledger::用户编号, number}}));
        run.folder.addCustomer(QStringLiteral("张三"), number,
                               {{ledger::用户欠费, 400.0},
                                {ledger::本次表数, 50.0},
                                {ledger::用户地址, QStringLiteral("西山4号")}});
        expectEachCancelTakesItsOwnCopy(
            run.folder, run.dialogs, [&](int record) { read(run, record); },
            [&](int record) { return cancel(run, record) == BatchResult::Done; });
    }
}

TEST(CancelReading, TheLogNamesTheCustomerAndWhatIsTakenBack) {
    BatchRun run;
    read(run, 2);
    const QString logBefore = run.folder.session.logText;
    // Read before the cancel, which sets the field back to 40 and so removes the amount the log
    // line has to name.
    const double charged = run.folder.read(2, ledger::用户欠费).toDouble();
    run.dialogs.answerYes();
    ASSERT_EQ(cancel(run, 2), BatchResult::Done);
    // Cutting off the earlier log text leaves what the cancel added, so this also fails if it
    // writes a second line.
    EXPECT_EQ(run.folder.session.logText.mid(logBefore.size()),
              logLine(QStringLiteral("对用户李四取消抄表:表数由110恢复为0,欠费由%1元恢复为40元")
                          .arg(numberToText(round2(charged))),
                      run.clock.now()));
    EXPECT_GT(charged, 40.0);
    EXPECT_TRUE(loadLog(run.folder.path()).endsWith(run.folder.session.logText));
}

// Ended at every step, the record is the read one or the one before the reading, never a mix,
// and no record is lost or doubled.
TEST(CancelReading, ACrashAtAnyStepLeavesOneWholeRecord) {
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        BatchRun run;
        const auto before = run.folder.records();
        read(run, 2);
        const auto readState = run.folder.records();
        // The operation runs in a forked child, so the answer queued there and the dialogs it uses
        // up stay in the child. This process sees the outcome only through the ledger file, which
        // crashedAtStep opens again.
        ASSERT_TRUE(crashedAtStep(run.folder, step, [&](Session&) {
            run.dialogs.answerYes();
            cancel(run, 2);
        }));
        // An end at step 1 or 2 comes before the old record counts, so the reading still stands;
        // at step 3 the record is already back.
        EXPECT_EQ(run.folder.records(), step <= 2 ? readState : before);
    }
}

} // namespace
} // namespace vt::test
