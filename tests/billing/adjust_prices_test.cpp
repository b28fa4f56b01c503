/*
 * Runs adjustPrices on the three customers of BatchRun, once to the end and twice with a price
 * that counts as zero. The first test checks the stored prices, each dialog text, the archive name
 * and the final record; the second checks that nothing is changed, said or archived.
 */
#include "billing/batch_test_support.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

TEST(AdjustPrices, ChangesEveryMatchingPriceAndCountsEachOne) {
    BatchRun run;
    // Starting on record 3 makes the final check meaningful: record 2 can only be reached by a
    // move to the return position.
    run.folder.goTo(3);
    run.dialogs.answerNumber(0.95).answerNumber(1).answerYes();
    EXPECT_EQ(adjustPrices(run.folder.session, run.dialogs, run.clock), BatchResult::Done);

    // 生价 and 营价 are matched separately. Record 1 has 0.95 in both and counts twice, records 2 and
    // 3 have it once each, which gives the 4 in the closing message for only three customers.
    const float prices[][2] = {{1, 1}, {1, 1.2f}, {2.5f, 1}};
    for (int record = 1; record <= 3; ++record) {
        EXPECT_EQ(run.folder.read(record, ledger::生价).toFloat(), prices[record - 1][0]);
        EXPECT_EQ(run.folder.read(record, ledger::营价).toFloat(), prices[record - 1][1]);
    }
    EXPECT_EQ(run.dialogs.texts(Kind::InputNumber),
              (QStringList{QStringLiteral("可以批量调整气价格,比如您想把所有0.95元的气价调整为1元,"
                                          "现在就请填入0.95"),
                           QStringLiteral("可以批量调整气价格,比如您想把所有0.95元的气价调整为1元,"
                                          "现在就请填入1")}));
    EXPECT_EQ(run.dialogs.texts(Kind::AskYesNo),
              QStringList{QStringLiteral("您将把原价格为 0.95 元的所有用户调整为现价格1 元,"
                                         "如有个别用户需执行优惠价格请单独修改.要继续吗?")});
    const QString archive = QStringLiteral("2026年12月13日-价格调整-153000.bf");
    EXPECT_EQ(run.archives(), QStringList{archive});
    EXPECT_EQ(run.dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("调整完毕!共有 4 户用气价格被调整 \n"
                                         "操作前的数据已备份在 12\\") +
                          archive});
    // Back on the return position.
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
    EXPECT_TRUE(run.dialogs.unexpected().isEmpty());
}

TEST(AdjustPrices, ZeroEndsWithoutAWord) {
    BatchRun run;
    const auto before = run.folder.records();
    run.dialogs.answerNumber(0);
    EXPECT_EQ(adjustPrices(run.folder.session, run.dialogs, run.clock), BatchResult::Unchanged);
    // A new price of 0.00000001 must end the run just as the plain 0 does. The old price 0.95 does
    // match customers, so a run that went on would change the records.
    run.dialogs.answerNumber(0.95).answerNumber(0.00000001);
    EXPECT_EQ(adjustPrices(run.folder.session, run.dialogs, run.clock), BatchResult::Unchanged);
    EXPECT_EQ(run.folder.records(), before);
    EXPECT_TRUE(run.dialogs.texts(Kind::Inform).isEmpty());
    EXPECT_TRUE(run.dialogs.texts(Kind::Warn).isEmpty());
    EXPECT_TRUE(run.archives().isEmpty());
}

} // namespace
} // namespace vt::test
