/*
 * Runs newYearCarryOver on a ledger with records and on an empty one, with a yes or a no queued as
 * the answer. After a yes it backs up the data, sets the year totals to zero and starts a new log,
 * the old one moving to 旧日志.txt; after a no it leaves the ledger alone and makes no archive.
 * Scripted dialogs and a fixed clock let messages and the log line be compared in full.
 */
#include "billing/batch_test_support.h"
#include "platform/codec.h"
#include "store/log_file.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

TEST(NewYearCarryOver, ZeroesTheYearTotalsAndRotatesTheLog) {
    BatchRun run;
    Session& session = run.folder.session;
    session.logText = QStringLiteral("旧的一行    2026年1月1日8时0分0秒\r\n");
    ASSERT_TRUE(saveLog(run.folder.path(), session.logText));
    // An older file is already in the way: the rotation must replace it, not append, as the later
    // comparison with the old line alone shows.
    ASSERT_TRUE(writeFileAtomic(run.folder.file(QStringLiteral("旧日志.txt")), "older"));
    const auto before = run.folder.records();

    run.dialogs.answerYes();
    EXPECT_EQ(newYearCarryOver(session, run.dialogs, run.clock), BatchResult::Done);
    const auto after = run.folder.records();
    for (int record = 0; record < 3; ++record) {
        for (int field = 1; field <= ledger::kFieldCount; ++field) {
            // Only these four fields are cleared; the rest must equal the copy taken before the
            // run.
            const bool zeroed = field == ledger::本年已交 || field == ledger::照度 ||
                                field == ledger::营度 || field == ledger::累交滞纳金;
            if (zeroed)
                EXPECT_EQ(after[record][field - 1].toDouble(), 0.0) << field;
            else
                EXPECT_EQ(after[record][field - 1], before[record][field - 1]) << field;
        }
    }
    const QString line = QStringLiteral("新年结转     2026年12月13日15时30分0秒\r\n");
    EXPECT_EQ(session.logText, line);
    EXPECT_EQ(loadLog(run.folder.path()), line);
    EXPECT_EQ(fromGbk(*readWholeFile(run.folder.file(QStringLiteral("旧日志.txt")))),
              QStringLiteral("旧的一行    2026年1月1日8时0分0秒\r\n"));
    // The archive name ends in the clock's time, 15:30:00 as 153000.
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("结转完毕\n操作前的数据已备份在 12\\2026年12月13日-"
                                         "新年结转-153000.bf")});
    // The archive holds the log of the year.
    EXPECT_EQ(run.archives().size(), 1);
    EXPECT_EQ(session.engine.recordNumber(), 2);
}

TEST(NewYearCarryOver, NoSaysSoAndAnEmptyLedgerStillRotates) {
    BatchRun run;
    const auto before = run.folder.records();
    run.dialogs.answerNo();
    EXPECT_EQ(newYearCarryOver(run.folder.session, run.dialogs, run.clock), BatchResult::Unchanged);
    EXPECT_EQ(run.dialogs.texts(Kind::Inform), QStringList{QStringLiteral("没有结转")});
    EXPECT_EQ(run.folder.records(), before);
    EXPECT_TRUE(run.archives().isEmpty());

    // Without customers there is nothing to zero, yet the result is Done rather than Unchanged.
    LedgerFolder empty;
    ScriptedDialogs dialogs;
    empty.session.logText = QStringLiteral("一行\r\n");
    dialogs.answerYes();
    EXPECT_EQ(newYearCarryOver(empty.session, dialogs, run.clock), BatchResult::Done);
    EXPECT_TRUE(dialogs.texts(Kind::Inform).first().startsWith(QStringLiteral("结转完毕")));
    EXPECT_TRUE(fileExists(empty.file(QStringLiteral("旧日志.txt"))));
    EXPECT_TRUE(empty.session.logText.startsWith(QStringLiteral("新年结转     ")));
}

} // namespace
} // namespace vt::test
