#include "app/login.h"
#include "app/main_preparation.h"
#include "app/session.h"
#include "app_test_support.h"
#include "platform/dates.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ProgramFolder;

const QDateTime kNow(QDate(2008, 9, 8), QTime(14, 5, 9));

TEST(MainPreparation, OperatorsLoseTheCommandsThatChangeCustomers) {
    const QStringList disabled = operatorDisabledCommands();
    for (const char16_t* name : {u"新年结转", u"设置村组", u"添加用户", u"资料修改", u"删除用户",
                                 u"恢复数据", u"价格调整", u"管户变更", u"本月抄表", u"修改资料",
                                 u"插入用户", u"取消抄表", u"取消交费", u"修改 ID", u"更换新表"})
        EXPECT_TRUE(disabled.contains(QString::fromUtf16(name)))
            << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"交纳气费", u"本日小结", u"本村汇总", u"注销村名", u"临时备份",
                                 u"查阅数据", u"刷新显示"})
        EXPECT_FALSE(disabled.contains(QString::fromUtf16(name)))
            << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(QStringList(disabled).removeDuplicates(), 0);
    EXPECT_EQ(operatorDisabledToolbarButtons(), (QList<int>{2, 4}));

    Session session;
    for (const QString& role : {kOperatorOneRole, kOperatorTwoRole, QString()}) {
        session.roleName = role;
        EXPECT_FALSE(isAdministrator(session));
    }
    session.roleName = kAdministratorRole;
    EXPECT_TRUE(isAdministrator(session));
}

TEST(MainPreparation, CaptionNamesTheUnit) {
    Session session;
    EXPECT_EQ(mainWindowCaption(session), QStringLiteral("天然气Veltrane系统"));
    session.unitName = QStringLiteral("城关燃气站");
    EXPECT_EQ(mainWindowCaption(session), QStringLiteral("城关燃气站Veltrane系统"));
}

TEST(MainPreparation, MonthFoldersAreMadeWhereMissing) {
    ProgramFolder program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("3")));
    ASSERT_TRUE(writeFileAtomic(program.file(QStringLiteral("3/keep.bf")), "x"));
    makeMonthFolders(program.path());
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(QDir(program.file(QString::number(month))).exists()) << month;
    EXPECT_TRUE(fileExists(program.file(QStringLiteral("3/keep.bf"))));
}

TEST(MainPreparation, LedgerIsCreatedOrOpenedEvenWhenTheLoginLeftItOpen) {
    ProgramFolder program;
    EXPECT_EQ(openAndPrepareLedger(program.session), PrepareLedgerResult::Ready);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
    program.session.engine.closeAll();

    ASSERT_TRUE(openLedger(program.session.engine, program.path()));
    EXPECT_EQ(openAndPrepareLedger(program.session), PrepareLedgerResult::Ready);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
}

// A ledger with one customer per entry: reading date, payment date, balance.
struct Customer {
    QString number;
    QDateTime lastReading;
    double owing = 0;
};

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
    engine.goTo(2);
}

// The numbers of the customers in the list "qd.kvr", and its field names.
QStringList listNumbers(const ProgramFolder& program, QStringList* fieldNames = nullptr) {
    TableEngine engine;
    if (!engine.open(program.file(QStringLiteral("qd.kvr")), QStringLiteral("qd")))
        return {};
    if (fieldNames) {
        fieldNames->clear();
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

    EXPECT_EQ(makeReadingReminderList(program.session, kNow), 2);
    QStringList fields;
    EXPECT_EQ(listNumbers(program, &fields),
              (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                                   QStringLiteral("用户欠费"), QStringLiteral("本年已交"),
                                   QStringLiteral("上次抄表日"), QStringLiteral("上次数"),
                                   QStringLiteral("本次表数"), QStringLiteral("管户员")}));
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);
    EXPECT_EQ(program.session.engine.recordNumber(), 1);
}

TEST(MainPreparation, NoReadingDueMakesNoList) {
    ProgramFolder program;
    writeCustomers(program, {{QStringLiteral("A"), kNow.addDays(-30)}});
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

    program.session.reminderAmount = 0;
    EXPECT_EQ(makeArrearsReminderList(program.session), 0);
    EXPECT_FALSE(fileExists(program.file(QStringLiteral("qd.kvr"))));

    program.session.reminderAmount = 100;
    EXPECT_EQ(makeArrearsReminderList(program.session), 3);
    QStringList fields;
    EXPECT_EQ(listNumbers(program, &fields),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(fields.value(4), QStringLiteral("上次交费日"));
    EXPECT_EQ(fields.size(), 8);
    EXPECT_EQ(program.session.engine.currentAlias(), kLedgerAlias);

    program.session.reminderAmount = 1000;
    EXPECT_EQ(makeArrearsReminderList(program.session), 0);
}

} // namespace
} // namespace vt
