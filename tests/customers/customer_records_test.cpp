/*
 * Runs the add, insert, modify and delete operations on customers against a temporary program
 * folder and checks the whole effect of each one: the returned outcome, the session, the ledger
 * and sometimes the files. Each test builds a CustomerFolder, fills the ledger, scripts the
 * answers that the dialogs will give, and then calls the operation with a fixed clock so that log
 * lines can be compared exactly. Answers have to be scripted before the call, because the
 * operation asks its questions while it runs. The ledger engine has one current record, which both
 * the operations and the helpers here read from or move, so calls to goTo() are part of the setup.
 * Refusals are checked as closely as successes: no row, no log line and no lost box text.
 */
#include "customers/customer_records.h"
#include "customers/customer_test_support.h"
#include "platform/dates.h"
#include "store/search_index.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Adding and modifying share this text, so both are compared with the one constant. It is shown
// when an address contains no known village group, as 南湖路3号 does below.
const QString kVillageMissing =
    QStringLiteral("检测到即将加入的用户所在村组名尚未被设置，请先设置好村组名或重新填写包含"
                   "已有的村组名地址");

// The time defaults to midnight, which is what a ledger date holds when it comes from a date box
// without a time of day.
QDateTime day(int y, int m, int d, QTime time = QTime(0, 0)) {
    return QDateTime(QDate(y, m, d), time);
}

// ---- adding ----

// 张三 (东风村2号, A02) added at the end of the ledger, with boxes that pass every check.
CustomerOutcome addZhangSan(CustomerFolder& program, ScriptedDialogs& dialogs) {
    // The expected log lines spell this moment out as 2008年9月8日14时5分9秒, so changing kNow breaks
    // them.
    FixedClock clock(kNow);
    return addCustomer(
        program.session,
        addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("A02")),
        std::nullopt, dialogs, clock);
}

TEST(AddCustomer, WritesTheNewRecordWithItsFollowUpValuesAndLogs) {
    CustomerFolder program;
    // One existing row makes the new customer record 2, which is the number expected below for the
    // return position, the record number and the id field.
    program.addRows(customerRows(1));
    ScriptedDialogs dialogs;
    const CustomerOutcome outcome = addZhangSan(program, dialogs);

    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.reminderText, QStringLiteral("恭喜您:用户 “张三” 添加成功!!!"));
    EXPECT_TRUE(outcome.removeCloseBox && outcome.focusName && outcome.clearAddedBoxes);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(program.session.returnPosition, 2);
    EXPECT_EQ(program.session.customerListChange, Session::CustomerListChange::Added);
    EXPECT_EQ(program.session.lastAddedName, QStringLiteral("张三"));
    EXPECT_EQ(program.session.lastAddedNumber, QStringLiteral("A02"));
    EXPECT_EQ(program.session.lastAddedAddress, QStringLiteral("东风村2号"));
    EXPECT_TRUE(program.session.logText.endsWith(
        QStringLiteral("添加用户张三    2008年9月8日14时5分9秒\r\n")));

    TableEngine& engine = program.engine();
    ASSERT_EQ(engine.recordCount(), 2);
    EXPECT_EQ(engine.recordNumber(), 2);
    const QDateTime date = day(2008, 8, 8);
    // A few boxes feed many fields: the single reading 100 becomes the previous, current and last
    // paid reading, the single date fills four date fields, and the arrears of 12.5 go into both
    // 上欠 and 用户欠费. The empty values at the end are checked too, so that a new record starts
    // without text or bytes from another one.
    const QList<std::pair<int, QVariant>> expected = {
        {ledger::用户名称, QStringLiteral("张三")},
        {ledger::用户编号, QStringLiteral("A02")},
        {ledger::上次数, 100.0},
        {ledger::上次抄表日, date},
        {ledger::本次表数, 100.0},
        {ledger::本次日, date},
        {ledger::营占比, 1.0f},
        {ledger::生价, 2.8f},
        {ledger::营价, 3.5f},
        {ledger::上欠, 12.5},
        {ledger::用户欠费, 12.5},
        {ledger::管户员, QStringLiteral("老王")},
        {ledger::备2, QStringLiteral("电话123")},
        {ledger::上次交费日, date},
        {ledger::上次表数, 100.0},
        {ledger::用户地址, QStringLiteral("东风村2号")},
        {ledger::id, 2.0f},
        {ledger::月最低消费, 5.0f},
        {ledger::费起月, date},
        {ledger::月气损, 1.5f},
        {ledger::本费计, 0.0},
        {ledger::备, QString()},
        {ledger::分月止码, QString()},
        {ledger::hd, QByteArray()},
    };
    // There is no goTo() here because the add has left the engine on the new record. The field
    // name is printed since a bare value such as 100 would not tell which field differs.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(engine.read(field), value) << engine.fieldName(field).toStdString();
}

// A write that fails (here: no ledger open) says so in the reminder label, since the boxes are
// emptied as after an add.
TEST(AddCustomer, AFailedAppendTellsTheClerk) {
    CustomerFolder program;
    program.addRows(customerRows(1));
    // The rows are written first and the ledger is closed afterwards, so the boxes still pass the
    // checks and it is the append itself that fails.
    program.engine().close(kLedgerAlias);
    ScriptedDialogs dialogs;
    const CustomerOutcome outcome = addZhangSan(program, dialogs);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.reminderText, QStringLiteral("添加不成功请重试!!!"));
    // A log line stands for a completed change, so a failed append must not leave one.
    EXPECT_TRUE(program.session.logText.isEmpty());
}

TEST(AddCustomer, SameAddressAsksSameNumberIsRefused) {
    CustomerFolder program;
    FixedClock clock(kNow);
    Session& session = program.session;
    const QString address = QStringLiteral("东风村5号");

    // 甲 is added through addCustomer() and not through addRows(), so that the session knows a
    // customer added just before. The messages below name that customer, and the steps of this
    // test therefore depend on their order.
    ScriptedDialogs first;
    addCustomer(session, addBoxes(QStringLiteral("甲"), address, QStringLiteral("001")),
                std::nullopt, first, clock);
    ASSERT_EQ(program.engine().recordCount(), 1);

    ScriptedDialogs declined;
    // An equal address is a question that the clerk may settle either way, while an equal number
    // further down is refused without a choice.
    declined.answerNo();
    const auto kept =
        addCustomer(session, addBoxes(QStringLiteral("乙"), address, QStringLiteral("002")),
                    std::nullopt, declined, clock);
    EXPECT_EQ(declined.calls().at(0).text, QStringLiteral("和上一用户甲地址完全一样,确定吗?"));
    EXPECT_EQ(declined.calls().at(0).title, QStringLiteral("提醒询问："));
    EXPECT_FALSE(kept.changed);
    // Had the boxes been emptied, the clerk would have to type 乙 again after answering no.
    EXPECT_FALSE(kept.clearAddedBoxes); // the boxes keep their text
    EXPECT_EQ(program.engine().recordCount(), 1);

    ScriptedDialogs agreed;
    agreed.answerYes();
    EXPECT_TRUE(addCustomer(session, addBoxes(QStringLiteral("乙"), address, QStringLiteral("002")),
                            std::nullopt, agreed, clock)
                    .changed);

    // The address 西山1号 differs from 乙's, so the address question stays away and the number 002 is
    // the one thing that can stop this add.
    ScriptedDialogs refused;
    const auto sameNumber = addCustomer(
        session, addBoxes(QStringLiteral("丙"), QStringLiteral("西山1号"), QStringLiteral("002")),
        std::nullopt, refused, clock);
    EXPECT_FALSE(sameNumber.changed);
    // This has to be an ASSERT, because at(0) below needs an element to exist.
    ASSERT_EQ(refused.calls().size(), 1);
    EXPECT_EQ(refused.calls().at(0).kind, Kind::Inform);
    EXPECT_EQ(refused.calls().at(0).text,
              QStringLiteral("和上一用户乙编号完全一样,将无法按编号查找此户"));
    EXPECT_EQ(refused.calls().at(0).title, QStringLiteral("请修改此用户编号"));

    ScriptedDialogs newNumber;
    EXPECT_TRUE(addCustomer(session,
                            addBoxes(QStringLiteral("丙"), QStringLiteral("西山1号"),
                                     QStringLiteral("003")),
                            std::nullopt, newNumber, clock)
                    .changed);
    // Five adds were tried. The declined 乙 and the refused 丙 left no row behind, so three names
    // remain in the order of the accepted adds.
    EXPECT_EQ(program.ledgerNames(), test::names({"甲", "乙", "丙"}));
}

// A number is refused when any record holds it, not only the customer added just before, in
// both add modes; an empty number is no number and any number of customers may have none.
TEST(AddCustomer, ANumberAnyRecordHoldsIsRefusedAnEmptyOneIsNot) {
    // False appends at the end and true inserts before record 2. Both modes must refuse the same
    // number with the same message.
    for (const bool insertBefore : {false, true}) {
        SCOPED_TRACE(insertBefore);
        CustomerFolder program;
        // Two rows already have an empty number, so a check that treated empty as a number would
        // refuse the second add below.
        program.addRows({{QStringLiteral("甲"), QStringLiteral("001"), QStringLiteral("东风村1号")},
                         {QStringLiteral("乙"), QString(), QStringLiteral("东风村2号")},
                         {QStringLiteral("丙"), QString(), QStringLiteral("西山3号")}});
        // The engine is put on record 2 while the duplicate is at record 1. The later check for
        // record 2 shows that looking for the number does not leave the engine on the record it
        // found.
        program.engine().goTo(2);
        // An empty optional means adding at the end, and a handle means inserting before that
        // record.
        const std::optional<LedgerRecord> before =
            insertBefore ? std::optional(program.ledgerRecord(2)) : std::nullopt;
        FixedClock clock(kNow);

        ScriptedDialogs refused;
        const CustomerOutcome outcome = addCustomer(
            program.session,
            addBoxes(QStringLiteral("丁"), QStringLiteral("西山4号"), QStringLiteral("001")),
            before, refused, clock);
        EXPECT_FALSE(outcome.changed);
        EXPECT_FALSE(outcome.clearAddedBoxes);
        ASSERT_EQ(refused.calls().size(), 1);
        EXPECT_EQ(refused.calls().at(0).kind, Kind::Inform);
        // This wording differs from the one for the customer added just before: it gives the
        // record's place and name, here 第1号 and 甲, so that the clerk can find the holder.
        EXPECT_EQ(refused.calls().at(0).text,
                  QStringLiteral("用户编号001已被第1号用户“甲”使用,两个用户不能用同一编号,"
                                 "请修改此用户编号"));
        EXPECT_EQ(refused.calls().at(0).title, QStringLiteral("请修改此用户编号"));
        EXPECT_EQ(program.ledgerNames(), test::names({"甲", "乙", "丙"}));
        EXPECT_EQ(program.engine().recordNumber(), 2);
        EXPECT_TRUE(program.session.logText.isEmpty());

        // The same handle is used again, which works because the refused add changed nothing in
        // the ledger. Three rows plus one give four in both modes.
        ScriptedDialogs none;
        EXPECT_TRUE(
            addCustomer(program.session,
                        addBoxes(QStringLiteral("丁"), QStringLiteral("西山4号"), QString()),
                        before, none, clock)
                .changed);
        EXPECT_TRUE(none.calls().isEmpty());
        EXPECT_EQ(program.engine().recordCount(), 4);
    }
}

TEST(AddCustomer, EachCheckStopsWithItsMessageAndWritesNothing) {
    // Each case spoils one box of an otherwise valid set, so the result can be put down to that
    // box. A refusal shows either an information box or a reminder, and the unused one stays
    // empty.
    struct Case {
        const char* label;
        void (*change)(CustomerBoxes&);
        QString message;  // the information box, if any
        QString reminder; // the reminder label, if any
    };
    // Two blanks for the reading count as missing and are not read as 0. A new meter needs an
    // explicit 0, as the message itself says.
    const QList<Case> cases = {
        {"no reading date",
         [](CustomerBoxes& b) { b.readingDate.clear(); },
         QStringLiteral("初次录入请将录入时日期或上次抄表日期填在抄表日期栏"),
         {}},
        {"no meter value",
         [](CustomerBoxes& b) { b.previousReading.clear(); },
         QStringLiteral("初次录入请将用户的表码填在当前止码栏,新表请填0"),
         {}},
        {"blanks for a meter value",
         [](CustomerBoxes& b) { b.previousReading = QStringLiteral("  "); },
         QStringLiteral("初次录入请将用户的表码填在当前止码栏,新表请填0"),
         {}},
        {"no name",
         [](CustomerBoxes& b) { b.name.clear(); },
         {},
         QStringLiteral("错误!添加新用户不能没有姓名!!!")},
        {"no village",
         [](CustomerBoxes& b) { b.address = QStringLiteral("南湖路3号"); },
         kVillageMissing,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CustomerFolder program;
        CustomerBoxes boxes =
            addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("9"));
        c.change(boxes);
        ScriptedDialogs dialogs;
        // The script is the same for all the cases, so in those that stop before the village check
        // this answer is left unused.
        dialogs.answerCancel(); // the village group input box, when it comes
        FixedClock clock(kNow);
        const CustomerOutcome outcome =
            addCustomer(program.session, boxes, std::nullopt, dialogs, clock);
        EXPECT_FALSE(outcome.changed);
        EXPECT_FALSE(outcome.clearAddedBoxes);
        EXPECT_EQ(outcome.reminderText, c.reminder);
        // The focus goes to the name box just when a reminder is set, which in this table is the
        // missing name. The cases with an information box leave it alone.
        EXPECT_EQ(outcome.focusName, !c.reminder.isEmpty());
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // The folder starts with an empty ledger, so a count of 0 is enough to show that nothing
        // was appended.
        EXPECT_EQ(program.engine().recordCount(), 0);
        EXPECT_TRUE(program.session.lastAddedName.isEmpty());
        EXPECT_TRUE(program.session.logText.isEmpty());
    }
}

TEST(AddCustomer, WithoutGroupsTheVillageMessageLeadsToTheGroupInputBox) {
    // An empty list gives a folder without village groups, so even 东风村2号, accepted in other tests,
    // has no group to match.
    CustomerFolder program(QStringList{});
    ScriptedDialogs dialogs;
    dialogs.answerText(QStringLiteral("东风村"));
    FixedClock clock(kNow);
    const CustomerOutcome outcome = addCustomer(
        program.session,
        addBoxes(QStringLiteral("张三"), QStringLiteral("东风村2号"), QStringLiteral("1")),
        std::nullopt, dialogs, clock);
    // Entering the group does not resume the add, although 东风村2号 would now match. The new group is
    // reported in addedVillage and the customer has to be added again.
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.addedVillage, QStringLiteral("东风村"));
    ASSERT_EQ(dialogs.calls().size(), 3);
    EXPECT_EQ(dialogs.calls().at(0).text, kVillageMissing);
    EXPECT_EQ(dialogs.calls().at(1).kind, Kind::InputText);
    EXPECT_EQ(dialogs.calls().at(1).title, QStringLiteral("请输入村组名"));
    EXPECT_EQ(program.engine().recordCount(), 0);
    // The names are read back from the folder, which shows that the new group was stored and not
    // just returned in the outcome.
    EXPECT_EQ(villageGroupNames(program.path()), QStringList{QStringLiteral("东风村")});
}

// One matching group is enough. A second match in the same address is neither an error nor a
// reason to ask.
TEST(AddCustomer, AnAddressNamingTwoGroupsIsAccepted) {
    CustomerFolder program;
    ScriptedDialogs dialogs;
    FixedClock clock(kNow);
    EXPECT_TRUE(addCustomer(program.session,
                            addBoxes(QStringLiteral("张三"), QStringLiteral("东风村西山路1号"),
                                     QStringLiteral("1")),
                            std::nullopt, dialogs, clock)
                    .changed);
}

// ---- inserting ----

TEST(AddCustomer, InsertBeforeBuildsTheNewOrderAndKeepsEveryRecordWhole) {
    // The place is that of the record to insert before, and newPlace is where the new record ends
    // up. The two differ when the place is 1.
    struct Case {
        int place;
        QStringList order;
        int newPlace;
    };
    // Inserting before record 1 still puts the new customer second, so 甲 stays first and keeps its
    // hd value. Places 1 and 2 therefore give the same order, while place 3 puts the new record
    // third.
    const QList<Case> cases = {
        {1, test::names({"甲", "新", "乙", "丙"}), 2},
        {2, test::names({"甲", "新", "乙", "丙"}), 2},
        {3, test::names({"甲", "乙", "新", "丙"}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        CustomerFolder program;
        program.addRows(customerRows(3));
        TableEngine& engine = program.engine();
        for (int i = 1; i <= 3; ++i) {
            engine.goTo(i);
            // Every record gets its own id and memo text, so a value that moved to a neighbour
            // while the order was rebuilt shows up in the loop below.
            ASSERT_TRUE(engine.modify({{ledger::id, float(i)}}));
            ASSERT_TRUE(engine.appendMemo(ledger::分月止码, {QStringLiteral("记录%1").arg(i)}));
        }
        engine.goTo(1);
        // Just the first record carries hd bytes, which tells whether they stay with 甲 and reach
        // no other record.
        ASSERT_TRUE(engine.write(ledger::hd, QByteArray("copy")));
        engine.goTo(c.place);

        ScriptedDialogs dialogs;
        FixedClock clock(kNow);
        const CustomerOutcome outcome = addCustomer(
            program.session,
            addBoxes(QStringLiteral("新"), QStringLiteral("东风村9号"), QStringLiteral("9")),
            program.ledgerRecord(c.place), dialogs, clock);
        EXPECT_TRUE(outcome.changed);
        EXPECT_EQ(program.ledgerNames(), c.order);
        EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
        // The engine ends at place + 1, which is not necessarily the new record. For place 1 that
        // is record 2, the new one; for place 2 it is record 3, the old 乙, since the new record
        // took place 2.
        EXPECT_EQ(engine.recordNumber(), c.place + 1);
        EXPECT_EQ(program.session.returnPosition, c.place + 1);
        EXPECT_TRUE(program.session.logText.contains(QStringLiteral("添加用户新")));

        for (int i = 1; i <= 4; ++i) {
            engine.goTo(i);
            const QString name = engine.read(ledger::用户名称).toString();
            if (name == QStringLiteral("新")) {
                EXPECT_EQ(i, c.newPlace);
                // The new record takes its place as its id, while the old records keep theirs and
                // are not renumbered. With place 1 the new record at 2 has id 2, and 乙, now at 3,
                // has id 2 as well.
                EXPECT_EQ(engine.read(ledger::id).toFloat(), float(c.newPlace));
                EXPECT_EQ(engine.read(ledger::月气损).toFloat(), 1.5f);
                continue;
            }
            // Turns a name back into its place before the insert: 乙 is at index 1 of the string,
            // so its old place is 2. The new name has been handled above, as it is not in this
            // string.
            const int old = QStringLiteral("甲乙丙").indexOf(name) + 1;
            EXPECT_EQ(engine.read(ledger::id).toFloat(), float(old));
            EXPECT_EQ(engine.readMemo(ledger::分月止码), QStringLiteral("记录%1").arg(old));
            EXPECT_EQ(engine.read(ledger::hd).toByteArray(),
                      old == 1 ? QByteArray("copy") : QByteArray());
        }
        // The insert uses two work tables in the program folder, and none of their files may
        // remain after it succeeds.
        for (const char* work : {"xdgj1.kvr", "xdgj1.edt", "xdgj2.kvr", "xdgj2.edt"})
            EXPECT_FALSE(fileExists(program.file(QString::fromLatin1(work)))) << work;
    }
}

// ---- modifying ----

struct StoredCustomer {
    // Both moments have a time of day on purpose. The date boxes show the day alone, so a kept
    // time is the sign that the stored value was not rebuilt from a box.
    QDateTime readingDate = day(2008, 8, 8, QTime(10, 30));
    QDateTime recordDate = day(2008, 9, 1, QTime(9, 15));
};

// The boxes as the customer window fills them in modify mode.
CustomerBoxes modifyBoxes(TableEngine& engine) {
    // Reads the engine's current record, so the caller must first go to the customer in question.
    // Boxes not set here, such as the monthly minimum, stay at their defaults.
    CustomerBoxes boxes;
    boxes.name = engine.read(ledger::用户名称).toString();
    boxes.address = engine.read(ledger::用户地址).toString();
    boxes.number = engine.read(ledger::用户编号).toString();
    // Converting to a date drops the time: a stored 2008-08-08 10:30 reaches the box as the day
    // alone.
    boxes.readingDate = longDate(engine.read(ledger::上次抄表日).toDate());
    boxes.residentialShare = QStringLiteral("100");
    boxes.previousArrears = QStringLiteral("3");
    boxes.residentialPrice = QStringLiteral("2.8");
    boxes.remark = engine.read(ledger::备2).toString();
    boxes.recordDate = longDate(engine.read(ledger::本次日).toDate());
    boxes.currentBalance = QStringLiteral("7");
    return boxes;
}

// ASSERT_TRUE works here because the function returns void. On failure it leaves this helper, not
// the calling test, which carries on with the failure recorded.
void writeDates(TableEngine& engine, const StoredCustomer& stored) {
    ASSERT_TRUE(engine.modify(
        {{ledger::上次抄表日, stored.readingDate}, {ledger::本次日, stored.recordDate}}));
}

TEST(ModifyCustomer, RemarkOnlyKeepsBothDatesAndWritesTheRest) {
    CustomerFolder program;
    program.addRows(customerRows(2));
    TableEngine& engine = program.engine();
    // Both writeDates() and modifyBoxes() work on the current record, so this has to come before
    // them.
    engine.goTo(2);
    const StoredCustomer stored;
    writeDates(engine, stored);
    CustomerBoxes boxes = modifyBoxes(engine);
    boxes.remark = QStringLiteral("新电话");
    boxes.monthlyMinimum = QStringLiteral("8");
    boxes.monthlyGasLoss = QStringLiteral("2");

    ScriptedDialogs dialogs;
    FixedClock clock(kNow);
    const CustomerOutcome outcome =
        modifyCustomer(program.session, program.ledgerRecord(2), boxes, dialogs, clock);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.reminderText, QStringLiteral("恭喜您!用户 “乙” 修改成功!!!"));
    EXPECT_EQ(outcome.caption, QStringLiteral("用户 “乙”的信息已经修改"));
    EXPECT_TRUE(outcome.showNavigation && outcome.removeCloseBox);
    EXPECT_EQ(program.session.returnPosition, 2);
    // The remark and the amounts do not ask for a refresh of the customer list; a new name or
    // address does, as the next test shows.
    EXPECT_EQ(program.session.customerListChange, Session::CustomerListChange::None);
    EXPECT_TRUE(program.session.logText.endsWith(
        QStringLiteral("修改用户乙资料    2008年9月8日14时5分9秒\r\n")));

    EXPECT_EQ(engine.recordNumber(), 2);
    // An unchanged day in the box must leave the stored moment alone. If the field were written
    // from the box, the 10:30 and the 9:15 would be lost.
    EXPECT_EQ(engine.read(ledger::上次抄表日).toDateTime(), stored.readingDate);
    EXPECT_EQ(engine.read(ledger::本次日).toDateTime(), stored.recordDate);
    EXPECT_EQ(engine.read(ledger::备2).toString(), QStringLiteral("新电话"));
    // The two balances come from separate boxes when modifying: 3 from the previous arrears and 7
    // from the current balance. When adding, one amount fills both fields.
    EXPECT_EQ(engine.read(ledger::上欠).toDouble(), 3.0);
    EXPECT_EQ(engine.read(ledger::用户欠费).toDouble(), 7.0);
    EXPECT_EQ(engine.read(ledger::月最低消费).toFloat(), 8.0f);
    EXPECT_EQ(engine.read(ledger::月气损).toFloat(), 2.0f);
}

TEST(ModifyCustomer, ChangedNameOrAddressMarksTheListAndAChangedNumberDropsTheIndexes) {
    struct Case {
        const char* label;
        void (*change)(CustomerBoxes&);
        Session::CustomerListChange mark;
        bool indexesKept;
    };
    // A changed number removes both index files, the one for names included, whereas a changed
    // name keeps both. The date case uses the eight digit form 20080901, which is accepted beside
    // the long form that modifyBoxes() fills in.
    const QList<Case> cases = {
        {"name", [](CustomerBoxes& b) { b.name = QStringLiteral("乙二"); },
         Session::CustomerListChange::Modified, true},
        {"address", [](CustomerBoxes& b) { b.address = QStringLiteral("西山8号"); },
         Session::CustomerListChange::Modified, true},
        {"number", [](CustomerBoxes& b) { b.number = QStringLiteral("B2"); },
         Session::CustomerListChange::None, false},
        {"new date", [](CustomerBoxes& b) { b.readingDate = QStringLiteral("20080901"); },
         Session::CustomerListChange::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CustomerFolder program;
        program.addRows({{QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("东风村2号")}});
        // The indexes are empty because the test asks only whether the files still exist after the
        // change.
        ASSERT_TRUE(writeSearchIndex(program.file(kNameIndexFile), {}));
        ASSERT_TRUE(writeSearchIndex(program.file(kNumberIndexFile), {}));
        CustomerBoxes boxes = modifyBoxes(program.engine());
        c.change(boxes);
        ScriptedDialogs dialogs;
        FixedClock clock(kNow);
        EXPECT_TRUE(modifyCustomer(program.session, program.ledgerRecord(1), boxes, dialogs, clock)
                        .changed);
        EXPECT_EQ(program.session.customerListChange, c.mark);
        EXPECT_EQ(fileExists(program.file(kNameIndexFile)), c.indexesKept);
        EXPECT_EQ(fileExists(program.file(kNumberIndexFile)), c.indexesKept);
    }
}

// Another record's number is refused; the record's own number, a new one and none are not.
TEST(ModifyCustomer, ANumberAnotherRecordHoldsIsRefused) {
    struct Case {
        QString number;
        bool changed;
    };
    // The record being changed is 乙 with 002. 001 belongs to 甲 and is refused, 002 is its own, 003
    // is free, and the empty number is accepted although 丙 has none either.
    const Case cases[] = {{QStringLiteral("001"), false},
                          {QStringLiteral("002"), true},
                          {QStringLiteral("003"), true},
                          {QString(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        CustomerFolder program;
        program.addRows({{QStringLiteral("甲"), QStringLiteral("001"), QStringLiteral("东风村1号")},
                         {QStringLiteral("乙"), QStringLiteral("002"), QStringLiteral("东风村2号")},
                         {QStringLiteral("丙"), QString(), QStringLiteral("西山3号")}});
        TableEngine& engine = program.engine();
        engine.goTo(2);
        CustomerBoxes boxes = modifyBoxes(engine);
        boxes.number = c.number;
        boxes.remark = QStringLiteral("新电话");
        ScriptedDialogs dialogs;
        FixedClock clock(kNow);
        EXPECT_EQ(
            modifyCustomer(program.session, program.ledgerRecord(2), boxes, dialogs, clock).changed,
            c.changed);
        EXPECT_EQ(engine.recordNumber(), 2);
        EXPECT_EQ(engine.read(ledger::用户编号).toString(),
                  c.changed ? c.number : QStringLiteral("002"));
        // A refusal covers the whole change: the new remark is not written either, so the record
        // keeps 002 and its empty remark.
        EXPECT_EQ(engine.read(ledger::备2).toString(),
                  c.changed ? QStringLiteral("新电话") : QString());
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  c.changed ? QStringList()
                            : QStringList{QStringLiteral(
                                  "用户编号001已被第1号用户“甲”使用,两个用户不能用同一编号,"
                                  "请修改此用户编号")});
    }
}

TEST(ModifyCustomer, AnAddressWithoutVillageIsRefusedAndNoRecordMeansFailure) {
    CustomerFolder program;
    program.addRows({{QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("东风村2号")}});
    TableEngine& engine = program.engine();
    FixedClock clock(kNow);

    CustomerBoxes boxes = modifyBoxes(engine);
    boxes.address = QStringLiteral("南湖路1号");
    ScriptedDialogs village;
    village.answerCancel();
    EXPECT_FALSE(
        modifyCustomer(program.session, program.ledgerRecord(1), boxes, village, clock).changed);
    EXPECT_EQ(village.texts(Kind::Inform), QStringList{kVillageMissing});
    // The input box for a group follows here too, even though this folder already has groups; it
    // is cancelled, and the stored address stays as it was.
    EXPECT_EQ(village.texts(Kind::InputText).size(), 1);
    EXPECT_EQ(engine.read(ledger::用户地址).toString(), QStringLiteral("东风村2号"));

    // The boxes are filled again to get the valid address back, so the missing record is the one
    // reason left for the next failure.
    boxes = modifyBoxes(engine);
    ScriptedDialogs none;
    const CustomerOutcome outcome =
        modifyCustomer(program.session, LedgerRecord{2, 0}, boxes, none, clock); // past the last
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.reminderText, QStringLiteral("修改不成功请重试!!!"));
    EXPECT_TRUE(outcome.focusName && outcome.removeCloseBox);
    // Covers both attempts, the refused address and the missing record, as they share one session.
    EXPECT_TRUE(program.session.logText.isEmpty());
}

// ---- deleting ----

TEST(DeleteCustomer, NoKeepsTheRecord) {
    CustomerFolder program;
    program.addRows(customerRows(1));
    ScriptedDialogs dialogs;
    // Deleting asks first, and no ends it there: the record stays, and the reminder tells the
    // clerk that nothing was deleted.
    dialogs.answerNo();
    FixedClock clock(kNow);
    const CustomerOutcome outcome =
        deleteCustomer(program.session, program.ledgerRecord(1), dialogs, clock);
    EXPECT_EQ(dialogs.calls().at(0).text, QStringLiteral("真的要删呀"));
    EXPECT_EQ(dialogs.calls().at(0).title, QStringLiteral("警告询问："));
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.reminderText, QStringLiteral("没有删除请放心!!!"));
    EXPECT_EQ(program.ledgerNames(), test::names({"甲"}));
}

TEST(DeleteCustomer, PacksAtOnceAndTheNextFirstRecordCarriesTheAdministratorCopy) {
    struct Case {
        int place;
        QStringList left;
        QByteArray firstCopy;
    };
    // The hd bytes belong to whichever record is first. Deleting 甲 hands them on to 乙, and
    // deleting 乙 or 丙 leaves them with 甲, so the expected value is the same in all three cases.
    const QList<Case> cases = {
        {1, test::names({"乙", "丙"}), QByteArray("copy")},
        {2, test::names({"甲", "丙"}), QByteArray("copy")},
        {3, test::names({"甲", "乙"}), QByteArray("copy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        CustomerFolder program;
        program.writeUsersTable(test::withPasswords(QStringLiteral("admin")));
        program.addRows(customerRows(3));
        TableEngine& engine = program.engine();
        ASSERT_TRUE(engine.write(ledger::hd, QByteArray("copy")));
        engine.goTo(c.place);
        // The name is read before the call, because the record is gone by the time the messages
        // are compared.
        const QString name = engine.read(ledger::用户名称).toString();

        ScriptedDialogs dialogs;
        dialogs.answerYes();
        FixedClock clock(kNow);
        const CustomerOutcome outcome =
            deleteCustomer(program.session, program.ledgerRecord(c.place), dialogs, clock);
        EXPECT_TRUE(outcome.changed);
        EXPECT_EQ(outcome.reminderText,
                  QStringLiteral("恭喜您!用户 “") + name + QStringLiteral("” 已被成功删除!!!"));
        EXPECT_EQ(outcome.caption,
                  QStringLiteral("用户 “") + name + QStringLiteral("” 已经被删除"));
        EXPECT_TRUE(outcome.clearAllBoxes && outcome.showNavigation && outcome.removeCloseBox);
        EXPECT_EQ(program.session.customerListChange, Session::CustomerListChange::Deleted);
        // The position moves to the record before the deleted one: 3 gives 2, and deleting the
        // first record gives 0, which is no record at all. Reading the ledger afterwards therefore
        // needs a goTo() first.
        EXPECT_EQ(program.session.returnPosition, c.place - 1);
        EXPECT_TRUE(program.session.logText.endsWith(
            QStringLiteral("删除用户") + name + QStringLiteral("    2008年9月8日14时5分9秒\r\n")));
        // The single call is the question whether to delete. The notice about the emptied password
        // must not come while customers remain.
        EXPECT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(engine.recordNumber(), c.place - 1);

        EXPECT_EQ(program.ledgerNames(), c.left);
        engine.goTo(1);
        EXPECT_EQ(engine.read(ledger::hd).toByteArray(), c.firstCopy);
        // With two records left, this shows that the bytes are on the first one alone. The
        // deletion mark is checked as well, since a packed ledger holds no marked rows.
        engine.goTo(2);
        EXPECT_EQ(engine.read(ledger::hd).toByteArray(), QByteArray());
        EXPECT_FALSE(engine.isDeleted());
    }
}

// 乙's handle at 甲's place (the ledger changed since it was taken): neither a change nor a delete
// reaches 甲, and the delete asks nothing.
TEST(DeleteCustomer, AHandleOfAnotherRecordModifiesAndDeletesNothing) {
    CustomerFolder program;
    program.addRows(customerRows(2));
    TableEngine& engine = program.engine();
    for (const int record : {1, 2}) {
        engine.goTo(record);
        // Without an identity of their own, the two records could not be told apart by a handle. A
        // result of 0 means that none was given.
        ASSERT_NE(engine.giveIdentity(), 0);
    }
    // Combines the place of 甲 with the identity of 乙. The place exists, so an operation that
    // looked at the place alone would go on and hit 甲.
    const LedgerRecord stale{1, program.ledgerRecord(2).identity};
    engine.goTo(1);
    CustomerBoxes boxes = modifyBoxes(engine);
    boxes.remark = QStringLiteral("新电话");
    // Taken after the identities are written and before the calls, so any file that either
    // operation touches makes the comparison fail.
    const auto before = test::folderSnapshot(program.path());
    FixedClock clock(kNow);

    ScriptedDialogs dialogs;
    // A yes is ready on purpose: if the delete did ask, it would go through and be noticed. The
    // empty call list below shows that the handle is checked before the question.
    dialogs.answerYes();
    const CustomerOutcome modified = modifyCustomer(program.session, stale, boxes, dialogs, clock);
    EXPECT_FALSE(modified.changed);
    EXPECT_EQ(modified.reminderText, QStringLiteral("修改不成功请重试!!!"));
    EXPECT_FALSE(deleteCustomer(program.session, stale, dialogs, clock).changed);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(test::folderSnapshot(program.path()), before);
    EXPECT_EQ(program.ledgerNames(), test::names({"甲", "乙"}));
    EXPECT_TRUE(program.session.logText.isEmpty());
}

TEST(DeleteCustomer, TheLastCustomerGoneEmptiesTheAdministratorPassword) {
    CustomerFolder program;
    // Two passwords are set so that the test can tell emptying the administrator's from emptying
    // them all.
    program.writeUsersTable(test::withPasswords(QStringLiteral("admin"), QStringLiteral("op1")));
    program.addRows(customerRows(1));
    ScriptedDialogs dialogs;
    dialogs.answerYes();
    FixedClock clock(kNow);
    EXPECT_TRUE(deleteCustomer(program.session, program.ledgerRecord(1), dialogs, clock).changed);

    EXPECT_EQ(dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("数据库中已没有用户资料,管理员登录密码已被初始化为空")});
    EXPECT_TRUE(program.usersTableSealed());
    const QList<QVariant> users = program.usersRecord();
    ASSERT_EQ(users.size(), users::kFieldCount);
    // Field numbers start at 1 and list positions at 0, hence the - 1. The size is asserted
    // beforehand so that both positions exist.
    EXPECT_TRUE(users.at(users::密码 - 1).toByteArray().isEmpty());
    EXPECT_FALSE(users.at(users::操一 - 1).toByteArray().isEmpty());
    // The ledger stays the open, current table.
    EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
    EXPECT_EQ(program.engine().recordCount(), 0);
    // The users table is opened for this change and must be closed again, with the ledger current,
    // because later operations work on the current table.
    EXPECT_FALSE(program.engine().isOpen(kUsersAlias));
    EXPECT_TRUE(program.session.logText.contains(QStringLiteral("删除用户甲")));
}

} // namespace
} // namespace vt::test
