#include "customers/customer_test_support.h"
#include "customers/ledger_insert.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {
namespace {

using test::addBoxes;
using test::CustomerFolder;
using test::kNow;

const QStringList kOld = test::names({"甲", "乙", "丙"});
const QStringList kNew = test::names({"甲", "新", "乙", "丙"});

// A ledger of three customers, each with a reading record, the first with the administrator
// copy; closed, as a crashed run leaves it.
void writeThree(CustomerFolder& program) {
    program.addRows({{QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("东风村1号")},
                     {QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("东风村2号")},
                     {QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("西山3号")}});
    TableEngine& engine = program.engine();
    for (int i = 1; i <= 3; ++i) {
        engine.goTo(i);
        ASSERT_TRUE(engine.appendMemo(ledger::分月止码,
                                      {QStringLiteral("记录") + engine.read(1).toString()}));
    }
    engine.goTo(1);
    ASSERT_TRUE(engine.write(ledger::hd, QByteArray("copy")));
    engine.closeAll();
}

// The names of the ledger when it is whole: every old record with its own reading record,
// the administrator copy on record 1 only. Empty when something is amiss.
QStringList wholeLedger(const QString& folder) {
    TableEngine engine;
    if (!openLedger(engine, folder))
        return {QStringLiteral("<no ledger>")};
    QStringList names;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        const QString name = engine.read(ledger::用户名称).toString();
        const QString memo = engine.readMemo(ledger::分月止码);
        const bool added = name == QStringLiteral("新");
        if (memo != (added ? QString() : QStringLiteral("记录") + name) ||
            engine.read(ledger::hd).toByteArray() !=
                (engine.recordNumber() == 1 ? QByteArray("copy") : QByteArray()))
            return {QStringLiteral("<damaged ") + name + QLatin1Char('>')};
        names << name;
    }
    return names;
}

bool insertBeforeSecond(Session& session) {
    ScriptedDialogs dialogs;
    FixedClock clock(kNow);
    session.engine.setCurrent(kLedgerAlias);
    session.engine.goTo(2);
    return addCustomer(
               session,
               addBoxes(QStringLiteral("新"), QStringLiteral("东风村9号"), QStringLiteral("9")),
               true, dialogs, clock)
        .changed;
}

TEST(LedgerInsert, AProcessKilledAtAnyStepOfTheSwapLeavesAWholeLedger) {
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE(step);
        CustomerFolder program;
        writeThree(program);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Session session;
            session.programFolder = program.path();
            if (!openLedger(session.engine, program.path()))
                _exit(3);
            TableEngine::setReplaceStepHook([step](int done) {
                if (done == step)
                    _exit(0); // dies here, holding its files
                return true;
            });
            _exit(insertBeforeSecond(session) ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), step <= 6 ? 0 : 1);

        const QStringList names = wholeLedger(program.path());
        EXPECT_TRUE(names == kOld || names == kNew) << names.join(u',').toStdString();
        // The swap began with its intent, so it is finished on the next open.
        EXPECT_EQ(names, kNew);
        EXPECT_FALSE(fileExists(program.file(QStringLiteral("xdgj1.kvr"))));
    }
}

TEST(LedgerInsert, ASwapStoppedInProcessIsFinishedByTheReopen) {
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        CustomerFolder program;
        writeThree(program);
        ASSERT_TRUE(openLedger(program.engine(), program.path()));
        TableEngine::setReplaceStepHook([step](int done) { return done != step; });
        const bool added = insertBeforeSecond(program.session);
        TableEngine::setReplaceStepHook({});
        EXPECT_TRUE(added);
        EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
        EXPECT_EQ(program.engine().recordNumber(), 3);
        program.engine().closeAll();
        EXPECT_EQ(wholeLedger(program.path()), kNew);
    }
}

TEST(LedgerInsert, AFailedBuildLeavesTheLedgerAsItWasAndOpenAtItsPlace) {
    CustomerFolder program;
    writeThree(program);
    ASSERT_TRUE(openLedger(program.engine(), program.path()));
    // A folder where the work table goes makes the build fail.
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("xdgj1.kvr")));
    const auto before = test::folderSnapshot(program.path());

    EXPECT_FALSE(insertBeforeSecond(program.session));
    EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
    EXPECT_EQ(program.engine().recordNumber(), 2);
    EXPECT_EQ(program.ledgerNames(), kOld);
    EXPECT_EQ(test::folderSnapshot(program.path()), before);
    EXPECT_FALSE(fileExists(program.file(QStringLiteral("xdgj2.kvr"))));
    // As with any failed append, the boxes are cleared and the customer remembered.
    EXPECT_EQ(program.session.lastAddedName, QStringLiteral("新"));
}

TEST(LedgerInsert, AppendWritesTheRecordAndItsFollowUpsAsOneStep) {
    CustomerFolder program;
    program.addRows({{QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("东风村1号")}});
    const CustomerInputResult read = readCustomerInput(
        addBoxes(QStringLiteral("新"), QStringLiteral("东风村9号"), QStringLiteral("9")),
        InputUse::Add);
    ASSERT_TRUE(read.input);
    TableEngine& engine = program.engine();
    // An open step elsewhere refuses a second one: nothing is appended.
    ASSERT_TRUE(engine.beginStep());
    EXPECT_FALSE(appendCustomerRecord(engine, *read.input));
    engine.rollbackStep();
    EXPECT_EQ(engine.recordCount(), 1);

    ASSERT_TRUE(appendCustomerRecord(engine, *read.input));
    EXPECT_EQ(engine.recordNumber(), 2);
    EXPECT_EQ(engine.read(ledger::id).toFloat(), 2.0f);
    EXPECT_EQ(engine.read(ledger::费起月).toDateTime(), QDateTime(QDate(2008, 8, 8), QTime(0, 0)));
}

} // namespace
} // namespace vt
