/*
 * Runs replaceMeter on the third ledger record with a scripted yes, then checks the zeroed
 * readings, both dates, the rows before it and the dialog texts.
 */
#include "billing/batch_test_support.h"
#include "platform/dates.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

TEST(ReplaceMeter, ReadingsStartFromZeroOnTheDayOfReplacement) {
    BatchRun run;
    // Taken before the call, so that a reset hitting one of the rows in front of record 3 would
    // show in the comparison.
    const auto before = run.folder.records();
    run.dialogs.answerYes();
    EXPECT_EQ(replaceMeter(run.folder.session, run.folder.ledgerRecord(3), run.dialogs, run.clock),
              BatchResult::Done);
    const QDateTime day = at(2026, 12, 13);
    const auto after = run.folder.records();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(run.folder.read(3, ledger::上次数).toDouble(), 0.0);
    EXPECT_EQ(run.folder.read(3, ledger::本次表数).toDouble(), 0.0);
    EXPECT_EQ(run.folder.read(3, ledger::上次表数).toDouble(), 0.0);
    EXPECT_EQ(run.folder.read(3, ledger::上次抄表日).toDateTime(), day);
    EXPECT_EQ(run.folder.read(3, ledger::本次日).toDateTime(), day);
    // The replacement line comes after 旧抄表, so the earlier reading text is kept.
    EXPECT_EQ(run.folder.read(3, ledger::分月止码).toString(),
              QStringLiteral("旧抄表\r\n2026年12月13日更换新气表\r\n"));
    EXPECT_EQ(run.dialogs.texts(ScriptedDialogs::Kind::AskYesNo),
              QStringList{QStringLiteral("更换新表将使该户上期止码和本期止码归零,确定吗?")});
    EXPECT_EQ(run.dialogs.texts(ScriptedDialogs::Kind::Inform),
              QStringList{QStringLiteral("已换新表")});
    // The engine has to end on the replaced record.
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 3);
}

} // namespace
} // namespace vt::test
