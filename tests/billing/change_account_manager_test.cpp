/*
 * Runs changeAccountManager on the ledger of a BatchRun with scripted answers: the old manager,
 * the new one, then yes to the question. The tests compare the records, the dialogs shown and the
 * current record afterwards, both when names match and when none does.
 */
#include "billing/batch_test_support.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

TEST(ChangeAccountManager, RenamesExactMatchesOnly) {
    BatchRun run;
    // 王五甲 begins with the searched name 王五, so a comparison by prefix or part would rename this
    // record too and count 3 instead of 2.
    run.folder.addCustomer(QStringLiteral("孙七"), QStringLiteral("4"),
                           {{ledger::管户员, QStringLiteral("王五甲")}});
    // A record other than the first or last is made current, so the check at the end notices an
    // operation that leaves the ledger elsewhere.
    run.folder.goTo(2);
    run.dialogs.answerText(QStringLiteral("王五")).answerText(QStringLiteral("李四")).answerYes();
    EXPECT_EQ(changeAccountManager(run.folder.session, run.dialogs, run.clock), BatchResult::Done);
    EXPECT_EQ(run.folder.read(1, ledger::管户员).toString(), QStringLiteral("李四"));
    EXPECT_EQ(run.folder.read(2, ledger::管户员).toString(), QStringLiteral("赵六"));
    EXPECT_EQ(run.folder.read(3, ledger::管户员).toString(), QStringLiteral("李四"));
    EXPECT_EQ(run.folder.read(4, ledger::管户员).toString(), QStringLiteral("王五甲"));
    EXPECT_EQ(run.dialogs.texts(Kind::AskYesNo),
              QStringList{QStringLiteral("您将把管户员 王五 变更为李四 .要继续吗?")});
    const QStringList informed = run.dialogs.texts(Kind::Inform);
    ASSERT_EQ(informed.size(), 1);
    EXPECT_EQ(informed.first(), QStringLiteral("变更完毕!共有 2 户之管户员被变更 \n"
                                               "操作前的数据已备份在 12\\2026年12月13日-管户变更-"
                                               "153000.bf"));
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
}

TEST(ChangeAccountManager, NoMatchCountsZero) {
    BatchRun run;
    const auto before = run.folder.records();
    // A name nobody has is no error: the operation still asks, ends with Done and reports 0.
    run.dialogs.answerText(QStringLiteral("无此人")).answerText(QStringLiteral("李四")).answerYes();
    EXPECT_EQ(changeAccountManager(run.folder.session, run.dialogs, run.clock), BatchResult::Done);
    EXPECT_EQ(run.folder.records(), before);
    ASSERT_EQ(run.dialogs.texts(Kind::Inform).size(), 1);
    EXPECT_TRUE(run.dialogs.texts(Kind::Inform)
                    .first()
                    .startsWith(QStringLiteral("变更完毕!共有 0 户之管户员被变更 \n")));
}

} // namespace
} // namespace vt::test
