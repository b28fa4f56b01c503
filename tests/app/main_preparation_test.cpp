#include "app/login.h"
#include "app/main_preparation.h"
#include "app_test_support.h"
#include "platform/dates.h"
#include "session/session.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

namespace vt {
namespace {

using test::ProgramFolder;

const QDateTime kNow(QDate(2008, 9, 8), QTime(14, 5, 9));

TEST(MainPreparation, OperatorsLoseTheCommandsThatChangeCustomers) {
    using enum CommandId;
    // The loop below compares every command with this list, so it has to be complete: a command
    // restricted in the code but absent here fails just like one listed here and still allowed.
    const QList<CommandId> restricted = {NewYearCarryOver, SetVillageGroup,      AddCustomer,
                                         ModifyCustomer,   DeleteCustomer,       RestoreData,
                                         AdjustPrices,     ChangeAccountManager, MonthReading,
                                         InsertCustomer,   CancelReading,        CancelPayment,
                                         ModifyId,         ReplaceMeter};
    const QList<CommandId> disabled = operatorDisabledCommands();
    // A set drops duplicates, so equal sizes prove that no command is returned twice.
    EXPECT_EQ(std::set<CommandId>(disabled.begin(), disabled.end()).size(),
              size_t(disabled.size()));

    Session session;
    // An empty role name gets the operator's rights, so a session without a role does not gain the
    // administrator's commands.
    for (const QString& role : {kOperatorOneRole, kOperatorTwoRole, QString()}) {
        session.roleName = role;
        EXPECT_FALSE(isAdministrator(session));
        for (int id = 0; id < kCommandCount; ++id) {
            const auto command = CommandId(id);
            EXPECT_EQ(roleAllows(session, command), !restricted.contains(command)) << id;
            EXPECT_EQ(commandEnabled(session, command, true), !restricted.contains(command)) << id;
        }
    }
    session.roleName = kAdministratorRole;
    EXPECT_TRUE(isAdministrator(session));
    for (int id = 0; id < kCommandCount; ++id) {
        EXPECT_TRUE(roleAllows(session, CommandId(id))) << id;
        EXPECT_TRUE(commandEnabled(session, CommandId(id), true)) << id;
        // A command without its operation stays disabled for everyone.
        EXPECT_FALSE(commandEnabled(session, CommandId(id), false)) << id;
    }
}

TEST(MainPreparation, ViewingABackupDisablesTheCommandsThatChangeData) {
    using enum CommandId;
    const QList<CommandId> changing = {
        SetVillageGroup,      AddCustomer,     ModifyCustomer,   DeleteCustomer, AdjustPrices,
        ChangeAccountManager, MonthReading,    Payment,          DailySummary,   PrintReceipt,
        ReceiptCopy,          TemporaryBackup, ModifyId,         InsertCustomer, CancelPayment,
        CancelReading,        ReplaceMeter,    NewYearCarryOver, RemoveVillage};
    for (const QString& role : {kAdministratorRole, kOperatorOneRole}) {
        Session session;
        session.roleName = role;
        session.viewedBackupName = QStringLiteral("2008年9月8日.bf");
        EXPECT_TRUE(inHistoryMode(session));
        for (int id = 0; id < kCommandCount; ++id) {
            const auto command = CommandId(id);
            const bool expected = !changing.contains(command) && roleAllows(session, command);
            EXPECT_EQ(commandEnabled(session, command, true), expected) << id;
        }
        // Viewing, refreshing, restoring (for the administrator), lists and the other backup.
        for (CommandId open : {Refresh, ViewBackup, FullList, DriveBackup, VillageSummary,
                               GeneralLedger, CloseProgram})
            EXPECT_TRUE(commandEnabled(session, open, true)) << int(open);
        EXPECT_EQ(commandEnabled(session, RestoreData, true), role == kAdministratorRole);
        session.viewedBackupName.clear();
        EXPECT_FALSE(inHistoryMode(session));
        EXPECT_TRUE(commandEnabled(session, Payment, true));
    }
}

TEST(MainPreparation, CaptionNamesTheUnit) {
    Session session;
    // Without a unit name a general word stands in its place; a unit name replaces that word and
    // the rest of the caption stays.
    EXPECT_EQ(mainWindowCaption(session), QStringLiteral("天然气Veltrane系统"));
    session.unitName = QStringLiteral("城关燃气站");
    EXPECT_EQ(mainWindowCaption(session), QStringLiteral("城关燃气站Veltrane系统"));
}

TEST(MainPreparation, MonthFoldersAreMadeWhereMissing) {
    ProgramFolder program;
    // Month 3 exists beforehand with a file in it, to show that a folder already there is kept
    // with its contents while the other eleven are made.
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("3")));
    ASSERT_TRUE(writeFileAtomic(program.file(QStringLiteral("3/keep.bf")), "x"));
    makeMonthFolders(program.path());
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(QDir(program.file(QString::number(month))).exists()) << month;
    EXPECT_TRUE(fileExists(program.file(QStringLiteral("3/keep.bf"))));
}

TEST(MainPreparation, LedgerIsCreatedOrOpenedEvenWhenTheLoginLeftItOpen) {
    ProgramFolder program;
    // No ledger exists yet, so this call has to create it. Closing everything afterwards leaves
    // only the file on disk for the second half.
    EXPECT_EQ(openAndPrepareLedger(program.session), PrepareLedgerResult::Ready);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
    program.session.engine.closeAll();

    // Here the table is already open when the preparation starts, which must be accepted and not
    // end as a failed second opening.
    ASSERT_TRUE(openLedger(program.session.engine, program.path()));
    EXPECT_EQ(openAndPrepareLedger(program.session), PrepareLedgerResult::Ready);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
}

// A ledger with one customer per entry: reading date, payment date, balance.
struct Customer {
    QString number;
    QDateTime lastReading;
    // Left out by the reading tests, which then write customers who owe nothing.
    double owing = 0;
};

// Appends one ledger record per customer; the payment date is the same for all, five days before
// kNow. A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
// on with whatever was written.
void writeCustomers(ProgramFolder& program, const QList<Customer>& customers) {
    ASSERT_EQ(openAndPrepareLedger(program.session), PrepareLedgerResult::Ready);
    TableEngine& engine = program.session.engine;
    for (const Customer& customer : customers)
        ASSERT_TRUE(engine.append({
            {ledger::用户名称, QStringLiteral("用户") + customer.number},
            {ledger::用户编号, customer.number},
            {ledger::上次抄表日, customer.lastReading},
            {ledger::用户欠费, customer.owing},
            {ledger::上次交费日, kNow.addDays(-5)},
            {ledger::管户员, QStringLiteral("老王")},
        }));
    // Parks the cursor away from record 1, so that a test can see the list maker move it.
    engine.goTo(2);
}

// The numbers of the customers in the list "qd.kvr", and its field names.
QStringList listNumbers(const ProgramFolder& program, QStringList* fieldNames = nullptr) {
    // A separate engine keeps the session's current table and record as they were, which the tests
    // check after this call. A list that cannot be opened gives an empty result, the same as a
    // list without customers.
    TableEngine engine;
    if (!engine.open(program.file(QStringLiteral("qd.kvr")), QStringLiteral("qd")))
        return {};
    if (fieldNames) {
        fieldNames->clear();
        // Field positions count from 1 up to and including fieldCount.
        for (int position = 1; position <= engine.fieldCount(); ++position)
            fieldNames->append(engine.fieldName(position));
    }
    QStringList numbers;
    for (engine.first(); !engine.atEnd(); engine.skip())
        numbers.append(engine.read(QStringLiteral("用户编号")).toString());
    return numbers;
}

TEST(MainPreparation, ReadingReminderListsCustomersReadBetween90And1800DaysAgo) {
    ProgramFolder program;
    writeCustomers(program, {
                                {QStringLiteral("A"), kNow.addDays(-91)},
                                {QStringLiteral("B"), kNow.addDays(-2000)},
                                {QStringLiteral("C"), kNow.addDays(-90)},
                                {QStringLiteral("D"), kNow.addDays(-1799)},
                                {QStringLiteral("E"), kNow.addDays(-1800)},
                                {QStringLiteral("F"), dayZero()}, // never read
                                {QStringLiteral("G"), kNow.addDays(-10)},
                            });

    // Both limits are exclusive: 91 and 1799 days are listed, 90 and 1800 are not.
    EXPECT_EQ(makeReadingReminderList(program.session, kNow), 2);
    QStringList fields;
    EXPECT_EQ(listNumbers(program, &fields),
              (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                                   QStringLiteral("用户欠费"), QStringLiteral("本年已交"),
                                   QStringLiteral("上次抄表日"), QStringLiteral("上次数"),
                                   QStringLiteral("本次表数"), QStringLiteral("管户员")}));
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
    // writeCustomers left the cursor on record 2, so record 1 shows that it was put back to the
    // top.
    EXPECT_EQ(program.session.engine.recordNumber(), 1);
}

TEST(MainPreparation, NoReadingDueMakesNoList) {
    ProgramFolder program;
    writeCustomers(program, {{QStringLiteral("A"), kNow.addDays(-30)}});
    // A reading 30 days old is not due, and with nobody to list no empty qd.kvr may appear.
    EXPECT_EQ(makeReadingReminderList(program.session, kNow), 0);
    EXPECT_FALSE(fileExists(program.file(QStringLiteral("qd.kvr"))));
}

TEST(MainPreparation, ArrearsReminderListsCustomersOwingTheAmount) {
    ProgramFolder program;
    writeCustomers(program, {
                                {QStringLiteral("A"), kNow, 100},
                                {QStringLiteral("B"), kNow, 99.99999999}, // within tolerance
                                {QStringLiteral("C"), kNow, 99.9},
                                {QStringLiteral("D"), kNow, 250.5},
                            });

    // An amount of 0 turns the reminder off. Taken as a limit it would match all four customers,
    // as each owes more than 0.
    program.session.reminderAmount = 0;
    EXPECT_EQ(makeArrearsReminderList(program.session), 0);
    EXPECT_FALSE(fileExists(program.file(QStringLiteral("qd.kvr"))));

    program.session.reminderAmount = 100;
    // A owes exactly the amount and counts. B is 0.00000001 short and is taken as equal, while C
    // is 0.1 short and stays out.
    EXPECT_EQ(makeArrearsReminderList(program.session), 3);
    QStringList fields;
    EXPECT_EQ(listNumbers(program, &fields),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    // The index counts from 0 here: the fifth field is the payment date, where the reading list
    // has the reading date.
    EXPECT_EQ(fields.value(4), QStringLiteral("上次交费日"));
    EXPECT_EQ(fields.size(), 8);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);

    program.session.reminderAmount = 1000;
    EXPECT_EQ(makeArrearsReminderList(program.session), 0);
}

} // namespace
} // namespace vt
