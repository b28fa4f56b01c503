#include "customers/customer_test_support.h"
#include "customers/ledger_insert.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt::test {
namespace {

const QStringList kOld = test::names({"甲", "乙", "丙"});
const QStringList kNew = test::names({"甲", "新", "乙", "丙"});

// A ledger of three customers, each with a reading record, the first with the administrator
// copy; closed, as a crashed run leaves it.
void writeThree(CustomerFolder& program) {
    program.addRows(customerRows(3));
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

// The boxes of the customer 新 (东风村9号, number 9) that the tests insert.
CustomerBoxes newCustomerBoxes() {
    return addBoxes(QStringLiteral("新"), QStringLiteral("东风村9号"), QStringLiteral("9"));
}

CustomerInputResult newCustomerInput() {
    return readCustomerInput(newCustomerBoxes(), InputUse::Add);
}

bool insertBeforeSecond(Session& session) {
    ScriptedDialogs dialogs;
    FixedClock clock(kNow);
    return addCustomer(session, newCustomerBoxes(), ledgerRecordAt(session.engine, 2), dialogs,
                       clock)
        .changed;
}

// The names of a whole ledger after insertions before the second customer: 甲, some 新, 乙, 丙.
bool isInsertedInto(const QStringList& names) {
    if (names.size() < 3 || names.first() != QStringLiteral("甲") ||
        names.mid(names.size() - 2) != test::names({"乙", "丙"}))
        return false;
    return std::all_of(names.begin() + 1, names.end() - 2,
                       [](const QString& name) { return name == QStringLiteral("新"); });
}

TEST(LedgerInsert, AProcessKilledAtAnyMomentLeavesAWholeLedger) {
    // The child inserts customer after customer; it is killed wherever it happens to be: in a
    // write, in a commit, between two inserts.
    for (int delayMs : {0, 15, 40, 90, 200}) {
        SCOPED_TRACE(delayMs);
        CustomerFolder program;
        writeThree(program);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Session session;
            session.programFolder = program.path();
            const CustomerInputResult read = newCustomerInput();
            if (!read.input || !openLedger(session.engine, program.path()))
                _exit(3);
            for (int i = 0; i < 5000; ++i) {
                if (!insertCustomerBefore(session, 2, *read.input))
                    _exit(2);
            }
            _exit(0);
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0);

        const QStringList names = wholeLedger(program.path());
        EXPECT_TRUE(isInsertedInto(names)) << names.join(u',').toStdString();
    }
}

TEST(LedgerInsert, InsertsBeforeTheCustomerWithoutRebuildingTheLedger) {
    CustomerFolder program;
    writeThree(program);
    ASSERT_TRUE(openLedger(program.engine(), program.path()));
    ASSERT_TRUE(insertBeforeSecond(program.session));
    EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
    EXPECT_EQ(program.engine().recordNumber(), 3);
    EXPECT_EQ(program.engine().read(ledger::用户名称).toString(), QStringLiteral("乙"));
    EXPECT_EQ(program.ledgerNames(), kNew);
    for (const char* work : {"xdgj1.kvr", "xdgj2.kvr", "xdgj.kvr.swap"})
        EXPECT_FALSE(fileExists(program.file(QString::fromLatin1(work)))) << work;
    program.engine().closeAll();
    EXPECT_EQ(wholeLedger(program.path()), kNew);
}

TEST(LedgerInsert, MarkedRecordsLeaveWithTheInsert) {
    CustomerFolder program;
    writeThree(program);
    ASSERT_TRUE(openLedger(program.engine(), program.path()));
    TableEngine& engine = program.engine();
    engine.goTo(2);
    ASSERT_TRUE(engine.markDeleted()); // 乙, as a delete cut short would leave it

    engine.goTo(3);
    const CustomerInputResult read = newCustomerInput();
    ASSERT_TRUE(read.input);
    EXPECT_TRUE(insertCustomerBefore(program.session, 3, *read.input));
    // the live customers ahead of 丙 (甲 alone) stay ahead of the new one
    EXPECT_EQ(program.ledgerNames(), test::names({"甲", "新", "丙"}));
    engine.goTo(2);
    EXPECT_EQ(engine.read(ledger::id).toFloat(), 2.0f);
}

TEST(LedgerInsert, AnInsertThatCannotRunLeavesTheLedgerAsItWasAndAtItsPlace) {
    CustomerFolder program;
    writeThree(program);
    ASSERT_TRUE(openLedger(program.engine(), program.path()));
    program.engine().closeAll();
    const auto before = test::folderSnapshot(program.path());
    ASSERT_TRUE(openLedger(program.engine(), program.path()));
    // A step already open refuses the insert's own.
    ASSERT_TRUE(program.engine().beginStep());

    EXPECT_FALSE(insertBeforeSecond(program.session));
    EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
    EXPECT_EQ(program.engine().recordNumber(), 2);
    program.engine().rollbackStep();
    EXPECT_EQ(program.ledgerNames(), kOld);
    program.engine().closeAll();
    EXPECT_EQ(test::folderSnapshot(program.path()), before);
    // As with any failed append, the boxes are cleared and the customer remembered.
    EXPECT_EQ(program.session.lastAddedName, QStringLiteral("新"));
}

TEST(LedgerInsert, AppendWritesTheRecordAndItsFollowUpsAsOneStep) {
    CustomerFolder program;
    program.addRows(customerRows(1));
    const CustomerInputResult read = newCustomerInput();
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
} // namespace vt::test
