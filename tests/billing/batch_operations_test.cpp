/*
 * Sends the batch operations through one dispatcher, runOp, and checks that a run which does not
 * succeed leaves the ledger as it was. The causes tried are refused or cancelled answers, a write
 * rejected by the database, a stop from the progress callback, a safety archive that cannot be
 * made and a crash before the commit. Each case builds a fresh BatchRun, copies the records first
 * and compares the whole copy afterwards, so a change in an unrelated field is noticed too.
 */
#include "billing/batch_test_support.h"
#include "support/scripted_dialogs.h"

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

enum class Op { Adjust, Manager, NewYear, Replace, Cancel };

// Runs one operation with the dialogs and clock of the given run. Replace and Cancel work on
// record 2 and take no progress callback, so the progress argument has no effect on them.
BatchResult runOp(Op op, BatchRun& run, const ProgressCallback& progress = {}) {
    Session& s = run.folder.session;
    switch (op) {
    case Op::Adjust:
        return adjustPrices(s, run.dialogs, run.clock, progress);
    case Op::Manager:
        return changeAccountManager(s, run.dialogs, run.clock, progress);
    case Op::NewYear:
        return newYearCarryOver(s, run.dialogs, run.clock, progress);
    case Op::Replace:
        return replaceMeter(s, run.folder.ledgerRecord(2), run.dialogs, run.clock);
    case Op::Cancel:
        return cancelReading(s, run.folder.ledgerRecord(2), run.dialogs, run.clock);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return BatchResult::Failed;
}

// Expected for NaN, a negative price, infinity and 1000.01, whichever of the two price boxes it
// was typed in.
const QString kBadPrice =
    QStringLiteral("价格须是0到1000元之间的数字,请重新输入.本次价格未作任何调整");
const QString kEmptyName = QStringLiteral("管户员姓名不能为空,本次管户员未作任何变更");

TEST(BatchOperations, CancelNoAndBadInputChangeNothing) {
    // NaN compares false with every number, so a range test written as below 0 or above 1000 would
    // let it pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The answers are queued in the order in which the operation asks, and the queue ends at the
    // answer that should stop it. An operation that asked on would find no answer left.
    struct Case {
        const char* what;
        Op op;
        std::function<void(ScriptedDialogs&)> answers;
        QString warning; // empty: none
    } cases[] = {
        {"price box cancelled", Op::Adjust, [](auto& d) { d.answerCancel(); }, {}},
        {"second price cancelled",
         Op::Adjust,
         [](auto& d) { d.answerNumber(0.95).answerCancel(); },
         {}},
        {"price question No",
         Op::Adjust,
         [](auto& d) { d.answerNumber(0.95).answerNumber(1).answerNo(); },
         {}},
        {"old price no number", Op::Adjust, [=](auto& d) { d.answerNumber(nan); }, kBadPrice},
        {"old price negative", Op::Adjust, [](auto& d) { d.answerNumber(-0.95); }, kBadPrice},
        {"new price infinite", Op::Adjust, [=](auto& d) { d.answerNumber(0.95).answerNumber(inf); },
         kBadPrice},
        {"new price over 1000", Op::Adjust,
         [](auto& d) { d.answerNumber(0.95).answerNumber(1000.01); }, kBadPrice},
        {"manager box cancelled", Op::Manager, [](auto& d) { d.answerCancel(); }, {}},
        {"old manager empty", Op::Manager, [](auto& d) { d.answerText({}); }, kEmptyName},
        {"new manager blank", Op::Manager,
         [](auto& d) { d.answerText(QStringLiteral("王五")).answerText(QStringLiteral("  ")); },
         kEmptyName},
        {"new manager too long", Op::Manager,
         [](auto& d) {
             // Eleven characters, one more than the ten that the warning allows.
             d.answerText(QStringLiteral("王五")).answerText(QString(11, QChar(u'长')));
         },
         QStringLiteral("管户员姓名最多10个汉字,本次管户员未作任何变更")},
        {"manager question No",
         Op::Manager,
         [](auto& d) {
             // Both names are valid here, so the No is what ends the operation.
             d.answerText(QStringLiteral("王五")).answerText(QStringLiteral("李四")).answerNo();
         },
         {}},
        {"carry-over No", Op::NewYear, [](auto& d) { d.answerNo(); }, {}},
        {"replacement No", Op::Replace, [](auto& d) { d.answerNo(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRun run;
        // The log starts with a line of its own, so both an added line and a cleared log would be
        // noticed.
        run.folder.session.logText = QStringLiteral("日志\r\n");
        const auto before = run.folder.records();
        c.answers(run.dialogs);
        EXPECT_EQ(runOp(c.op, run), BatchResult::Unchanged);
        EXPECT_EQ(run.folder.records(), before);
        EXPECT_EQ(run.folder.session.logText, QStringLiteral("日志\r\n"));
        EXPECT_TRUE(run.archives().isEmpty());
        EXPECT_EQ(run.dialogs.texts(Kind::Warn),
                  c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_TRUE(run.dialogs.unexpected().isEmpty());
        // No answer may be left over: together with the check for unexpected dialogs this proves
        // that the operation asked exactly the scripted questions.
        EXPECT_EQ(run.dialogs.pendingAnswers(), 0);
    }
}

// Makes the ledger refuse any change of 营价 from now on.
void refuseCommercialPrice(LedgerFolder& folder) {
    // The engine lets go of the ledger before a second connection changes its schema, and opens it
    // again afterwards with the trigger in place.
    folder.session.engine.closeAll();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file(kLedgerFile).toUtf8().constData(), &db), SQLITE_OK);
    // Columns are named c plus the field number. The trigger fires only for updates that set this
    // column, and RAISE(ABORT) undoes just the failing statement while the transaction stays open.
    // Anything the batch wrote earlier is therefore still there until the batch itself rolls back,
    // which is what the test is after.
    const QByteArray sql = "CREATE TRIGGER refuse BEFORE UPDATE OF c" +
                           QByteArray::number(ledger::营价) +
                           " ON records BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(openLedger(folder.session.engine, folder.path()));
    // Closing the engine lost the position, so record 2 is selected again for the later check.
    folder.goTo(2);
}

TEST(BatchOperations, AFailedWriteOrAStopUndoesTheWholeBatch) {
    {
        // The file refuses the write of 营价: 生价 stays as well.
        BatchRun run;
        refuseCommercialPrice(run.folder);
        const auto before = run.folder.records();
        run.dialogs.answerNumber(0.95).answerNumber(1).answerYes();
        EXPECT_EQ(runOp(Op::Adjust, run), BatchResult::Failed);
        EXPECT_EQ(run.folder.records(), before);
        EXPECT_EQ(run.dialogs.texts(Kind::Warn),
                  QStringList{QStringLiteral("价格调整没有完成,用户数据未作任何改动")});
        EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
    }
    {
        BatchRun run;
        const auto before = run.folder.records();
        run.dialogs.answerText(QStringLiteral("王五"))
            .answerText(QStringLiteral("李四"))
            .answerYes();
        // The callback refuses at its first report. A stop after the confirming Yes counts as
        // Failed and is announced with a warning, unlike a No to the question, which gives
        // Unchanged without a word.
        EXPECT_EQ(runOp(Op::Manager, run, [](int, int) { return false; }), BatchResult::Failed);
        EXPECT_EQ(run.folder.records(), before);
        EXPECT_EQ(run.dialogs.texts(Kind::Warn),
                  QStringList{QStringLiteral("管户变更已中止,用户数据未作任何改动")});
    }
    {
        // No safety archive, no batch.
        BatchRun run;
        // The clock stands in December, so the archive belongs in a folder named 12. A plain file
        // of that name keeps the folder from being created.
        ASSERT_TRUE(writeFileAtomic(run.folder.file(QStringLiteral("12")), "not a folder"));
        run.folder.session.logText = QStringLiteral("日志\r\n");
        const auto before = run.folder.records();
        run.dialogs.answerYes();
        EXPECT_EQ(runOp(Op::NewYear, run), BatchResult::Failed);
        EXPECT_EQ(run.folder.records(), before);
        EXPECT_EQ(run.folder.session.logText, QStringLiteral("日志\r\n"));
        EXPECT_EQ(run.dialogs.texts(Kind::Warn),
                  QStringList{QStringLiteral("操作前的数据未能备份(请检查磁盘空间),为了数据安全,"
                                             "新年结转没有执行,用户数据未作任何改动")});
        // Giving up must not leave the ledger closed, because the program goes on working with it.
        EXPECT_TRUE(run.folder.session.engine.isOpen(kLedgerAlias));
    }
}

TEST(BatchOperations, ACrashBeforeTheCommitLeavesEveryRecordAsItWas) {
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        BatchRun run;
        const auto before = run.folder.records();
        // The Yes is queued inside the crashing call, right before the operation that uses it.
        ASSERT_TRUE(crashedAtStep(run.folder, step, [&](Session&) {
            run.dialogs.answerYes();
            runOp(Op::NewYear, run);
        }));
        const auto after = run.folder.records();
        // Steps 1 and 2 lie before the commit and step 3 after it. The carry-over is thus seen
        // either not at all or in every record.
        if (step <= 2) {
            EXPECT_EQ(after, before);
        } else {
            // Field numbers count from 1 while the record list counts from 0, hence the
            // subtraction.
            for (const auto& record : after)
                EXPECT_EQ(record[ledger::本年已交 - 1].toDouble(), 0.0);
        }
        // The archive exists even after a crash at step 1, so it is complete before the first
        // change to the ledger.
        EXPECT_EQ(run.archives().size(), 1);
    }
}

} // namespace
} // namespace vt::test
