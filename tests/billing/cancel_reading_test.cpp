#include "billing/batch_test_support.h"
#include "billing/meter_reading.h"
#include "billing/step_hook.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

void read(BatchRun& run, int record) {
    run.folder.goTo(record);
    ScriptedDialogs quiet;
    const QString name = run.folder.read(record, ledger::用户名称).toString();
    ASSERT_EQ(postMeterReading(
                  run.folder.session,
                  {name, QStringLiteral("110"), QStringLiteral("0"), QStringLiteral("20261213")},
                  quiet, run.clock)
                  .result,
              ReadingOutcome::Result::Posted);
}

BatchResult cancel(BatchRun& run, int record) {
    run.folder.goTo(record);
    return cancelReading(run.folder.session, run.dialogs, run.clock);
}

TEST(CancelReading, PutsTheRecordBackInItsPlaceForFirstMiddleAndLast) {
    for (int record = 1; record <= 3; ++record) {
        SCOPED_TRACE(record);
        BatchRun run;
        const auto before = run.all();
        read(run, record);
        ASSERT_NE(run.all(), before);
        run.dialogs.answerYes();
        EXPECT_EQ(cancel(run, record), BatchResult::Done);
        EXPECT_EQ(run.all(), before);
        EXPECT_EQ(run.folder.session.engine.recordNumber(), record);
        const QStringList asked = run.dialogs.texts(Kind::AskYesNo);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(QStringLiteral("注意:检测到备份文件的时间为")));
        EXPECT_TRUE(asked.first().endsWith(
            QStringLiteral(",您欲将用户 %1 的数据恢复到本次抄表以前状态?别忘了重新抄表哦 ＾＿＾")
                .arg(run.folder.read(record, ledger::用户名称).toString())));
        // The copy stays: cancelling again gives the same record.
        run.dialogs.answerYes();
        EXPECT_EQ(cancel(run, record), BatchResult::Done);
        EXPECT_EQ(run.all(), before);
    }
}

TEST(CancelReading, NoCopyOrACopyOfAnotherCustomerChangesNothing) {
    BatchRun run;
    EXPECT_EQ(cancel(run, 2), BatchResult::Unchanged);
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("没有找到该用户的抄表备份数据,本功能仅在用户抄表后有效,"
                                         "请确认该用户刚才是否已抄表")});

    // A second 李四 read later owns the copy.
    run.folder.addCustomer(QStringLiteral("李四"), QStringLiteral("9"));
    read(run, 2);
    read(run, 4);
    const auto readBoth = run.all();
    run.dialogs.answerYes();
    EXPECT_EQ(cancel(run, 2), BatchResult::Unchanged);
    EXPECT_EQ(run.all(), readBoth);
    EXPECT_EQ(run.dialogs.texts(Kind::Inform).last(),
              QStringLiteral("失败!检测到抄表备份的用户编号不符,可能存在同名用户备份"));
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
    EXPECT_FALSE(run.folder.session.engine.isOpen(QStringLiteral("xdgja")));
}

// Ended at every step, the record is the read one or the one before the reading, never a mix,
// and no record is lost or doubled.
TEST(CancelReading, ACrashAtAnyStepLeavesOneWholeRecord) {
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        BatchRun run;
        const auto before = run.all();
        read(run, 2);
        const auto readState = run.all();
        run.folder.session.engine.closeAll();
        const int status = runInChild(step, [&](int stopAt) {
            setBillingStepHook([stopAt](int at) {
                if (at == stopAt)
                    _exit(9);
            });
            Session& session = run.folder.session;
            if (!openLedger(session.engine, session.programFolder))
                _exit(2);
            run.dialogs.answerYes();
            cancel(run, 2);
        });
        ASSERT_EQ(status, 9);
        ASSERT_TRUE(openLedger(run.folder.session.engine, run.folder.path()));
        EXPECT_EQ(run.all(), step <= 2 ? readState : before);
    }
}

} // namespace
} // namespace vt::test
