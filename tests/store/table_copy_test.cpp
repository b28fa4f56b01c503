/*
 * Exercises copying, splitting, sorting and appending records between tables, including refused
 * calls and a process that dies during a copy. The fixture fills a source table under the alias
 * "xdgj"; results are opened under "qd", which makes them current, so a test must select the
 * source again before its next copy. Conditions and choosers are callbacks that see one record at
 * a time, and the tests use them to count calls, to read undeclared fields or to end the process.
 * The last tests append a whole table to another by field name.
 */
#include "platform/dates.h"
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vt {
namespace {

using test::names;
using test::namesOf;

// Tests address these fields by position, counting from 1: 1 is the name, 2 the amount, 3 the
// Int16, 4 the date and 5 the memo. The name's width of 20 holds ten Chinese characters, which the
// append test relies on.
const FieldList customerFields = {
    {QStringLiteral("用户名称"), FieldType::Text, 20},
    {QStringLiteral("用户欠费"), FieldType::Double, 0},
    {QStringLiteral("气损"), FieldType::Int16, 0},
    {QStringLiteral("本次日"), FieldType::DateTime, 0},
    {QStringLiteral("备"), FieldType::Memo, 0},
};

class TableCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TableEngine::create(source, customerFields));
        ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
    }
    // Writes to whichever table is current, which must have the layout of customerFields. The new
    // record stays current, so a test can mark it as deleted straight afterwards.
    void add(const char* name, double owed, int loss = 0, const QDateTime& date = {},
             const QString& memo = {}) {
        ASSERT_TRUE(engine.append({{1, QString::fromUtf8(name)},
                                   {2, owed},
                                   {3, loss},
                                   {4, date.isValid() ? QVariant(date) : QVariant()}}));
        // The memo is added to the record just appended; without one the field is left alone and
        // reads back as an empty string.
        if (!memo.isEmpty()) {
            ASSERT_TRUE(engine.appendMemo(5, {memo}));
        }
    }
    // Opens a result table under "qd" and makes it current.
    void openResult(const QString& path) {
        // The alias is released first, so that one test can look at several results in turn.
        engine.close(QStringLiteral("qd"));
        ASSERT_TRUE(engine.open(path, QStringLiteral("qd")));
    }

    test::TempFolder folder;
    QString source = folder.file(QStringLiteral("xdgj.kvr"));
    QString target = folder.file(QStringLiteral("qd.kvr"));
    TableEngine engine;
};

TEST_F(TableCopyTest, CopiesMatchingRecordsWithTheListedFieldsInOrder) {
    add("张三", 12.5, 1, {}, QStringLiteral("张三的记录"));
    add("李四", 0.0);
    add("王五", 30.0, 3, QDateTime(QDate(2008, 9, 8), QTime(8, 0)), QStringLiteral("王五"));
    add("赵六", 40.0);
    engine.goTo(4);
    ASSERT_TRUE(engine.markDeleted()); // marked records are not copied
    // Puts the source at a known record, since the copy must leave both the position and the
    // current table as they were.
    engine.goTo(2);

    int seen = 0;
    ASSERT_TRUE(engine.copyMatching(
        target,
        [&](const RecordView& record) {
            ++seen;
            // A value can be asked for by position or by name, and a memo through value() or
            // memo(); both ways must agree.
            EXPECT_EQ(record.value(2), record.value(QStringLiteral("用户欠费")));
            EXPECT_EQ(record.value(5).toString(), record.memo(5));
            return record.value(QStringLiteral("用户欠费")).toDouble() > 0.0000001;
        },
        {QStringLiteral("备"), QStringLiteral("用户名称"), QStringLiteral("本次日")}));
    // Four records were added, but the marked one is not even offered to the condition.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(engine.currentAlias(), QStringLiteral("xdgj"));
    EXPECT_EQ(engine.recordNumber(), 2);

    openResult(target);
    ASSERT_EQ(engine.fieldCount(), 3);
    // The result has the fields in the order they were listed, not in the source's: memo 1, name
    // 2, date 3. Hence the positions used from here on.
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("备"));
    EXPECT_EQ(engine.field(1).type, FieldType::Memo);
    EXPECT_EQ(engine.fieldName(2), QStringLiteral("用户名称"));
    EXPECT_EQ(engine.field(2).width, 20);
    EXPECT_EQ(engine.field(3).type, FieldType::DateTime);
    EXPECT_EQ(namesOf(engine, 2), names({"张三", "王五"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(1), QStringLiteral("张三的记录"));
    // 张三 was added without a date, and an unset date reads as day zero.
    EXPECT_EQ(engine.read(3).toDateTime(), dayZero());
    engine.skip();
    EXPECT_EQ(engine.readMemo(1), QStringLiteral("王五"));
    EXPECT_EQ(engine.read(3).toDateTime(), QDateTime(QDate(2008, 9, 8), QTime(8, 0)));
}

TEST_F(TableCopyTest, NoMatchGivesAValidEmptyTableWithTheListedFields) {
    add("张三", 1.0);
    // A table with another layout already stands at the target; the copy must replace it, fields
    // included.
    ASSERT_TRUE(TableEngine::create(target, {{QStringLiteral("旧"), FieldType::Text, 5}}));
    ASSERT_TRUE(engine.copyMatching(target, [](const RecordView&) { return false; },
                                    {QStringLiteral("气损"), QStringLiteral("用户名称")}));
    openResult(target);
    EXPECT_EQ(engine.recordCount(), 0);
    ASSERT_EQ(engine.fieldCount(), 2);
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("气损"));
    EXPECT_EQ(engine.fieldName(2), QStringLiteral("用户名称"));
    engine.first();
    // An empty table is at its start and at its end at once.
    EXPECT_TRUE(engine.atStart() && engine.atEnd());
}

TEST_F(TableCopyTest, WithoutConditionOrFieldsEverythingIsCopied) {
    add("张三", 1.0, 0, {}, QStringLiteral("m"));
    add("李四", 2.0);
    // The empty condition accepts every record, and leaving out the field list means every field.
    ASSERT_TRUE(engine.copyMatching(target, {}));
    openResult(target);
    EXPECT_EQ(engine.fields().size(), customerFields.size());
    EXPECT_EQ(namesOf(engine), names({"张三", "李四"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(5), QStringLiteral("m"));
}

TEST_F(TableCopyTest, RefusedCopiesLeaveNoTable) {
    add("张三", 1.0);
    // An unknown field and a field listed twice are both refused before any table appears at the
    // target.
    EXPECT_FALSE(engine.copyMatching(target, {}, {QStringLiteral("没有这个字段")}));
    EXPECT_FALSE(engine.copyMatching(target, {}, {QStringLiteral("气损"), QStringLiteral("气损")}));
    EXPECT_FALSE(TableEngine::exists(target));
    EXPECT_FALSE(engine.copyMatching(source, {})); // the open table itself
    EXPECT_FALSE(engine.sortTo(source, {QStringLiteral("用户名称")}));
    // A sort needs at least one key, and each key must be a field of the source.
    EXPECT_FALSE(engine.sortTo(target, {}));
    EXPECT_FALSE(engine.sortTo(target, {QStringLiteral("没有")}));
    EXPECT_FALSE(TableEngine::exists(target));
    EXPECT_EQ(namesOf(engine), names({"张三"}));
}

TEST_F(TableCopyTest, CopyIntoSendsEachRecordToTheTableChosenInOnePass) {
    add("张三", 12.5, 0, {}, QStringLiteral("张"));
    add("李四", 0.0);
    add("王五", -3.0);
    add("赵六", 40.0);
    add("钱七", -1.0);
    const QString owing = folder.file(QStringLiteral("qd1.kvr"));
    const QString prepaid = folder.file(QStringLiteral("qd2.kvr"));
    int seen = 0;
    // The result is the index of the target in the list given to the copy. Any number without a
    // target, such as 7 or -1 with two targets, leaves the record out; 李四, who owes 0, gets 7.
    const auto choose = [&](const RecordView& record) {
        ++seen;
        const double owed = record.value(2).toDouble();
        return owed > 0                                               ? 0
               : owed < 0                                             ? 1
               : record.value(1).toString() == QStringLiteral("李四") ? 7
                                                                      : -1;
    };
    ASSERT_TRUE(engine.copyMatchingInto({owing, prepaid}, choose,
                                        {QStringLiteral("用户名称"), QStringLiteral("备")}));
    // Five calls for five records: the source is read once, not once per target.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(engine.currentAlias(), QStringLiteral("xdgj"));
    openResult(owing);
    EXPECT_EQ(namesOf(engine), names({"张三", "赵六"}));
    engine.first();
    // 备 is the second field listed, so the memo is at position 2 here, not 5 as in the source.
    EXPECT_EQ(engine.readMemo(2), QStringLiteral("张"));
    openResult(prepaid);
    EXPECT_EQ(namesOf(engine), names({"王五", "钱七"}));
    engine.close(QStringLiteral("qd"));

    // Refused: a target twice, the open table, an unknown field; no table is left behind.
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    // The checks below look at target alone, since the table at owing was written by the
    // successful copy above.
    EXPECT_FALSE(engine.copyMatchingInto({target, target}, choose));
    EXPECT_FALSE(engine.copyMatchingInto({target, source}, choose));
    EXPECT_FALSE(engine.copyMatchingInto({target, owing}, choose, {QStringLiteral("没有")}));
    EXPECT_FALSE(TableEngine::exists(target));
}

TEST_F(TableCopyTest, DeclaredConditionReadsOnlyWhatItNamesAndAnythingElseFailsTheCopy) {
    add("张三", 12.5, 1, QDateTime(QDate(2008, 9, 8), QTime(8, 0)), QStringLiteral("张三的记录"));
    add("李四", 0.0, 2);
    add("王五", 30.0, 0, {}, QStringLiteral("王五的记录"));
    const QStringList copied = {QStringLiteral("用户名称"), QStringLiteral("本次日")};
    struct Case {
        const char* what;
        // Names the fields the condition may read in addition to those being copied.
        QStringList declared;
        std::function<bool(const RecordView&)> condition;
        // The result expected of the copy: reading anything that is neither copied nor declared
        // makes the whole copy fail, not just the record.
        bool written;
        QStringList rows; // when written
    };
    const QList<Case> cases = {
        {"a declared field outside the copy",
         {QStringLiteral("用户欠费")},
         [](const RecordView& r) { return r.value(QStringLiteral("用户欠费")).toDouble() > 1; },
         true,
         names({"张三", "王五"})},
        {"a copied field, nothing more declared",
         {},
         [](const RecordView& r) { return r.value(1).toString() != QStringLiteral("李四"); },
         true,
         names({"张三", "王五"})},
        {"a declared memo",
         {QStringLiteral("备")},
         [](const RecordView& r) { return r.memo(5).isEmpty(); },
         true,
         names({"李四"})},
        {"an undeclared field",
         {QStringLiteral("用户欠费")},
         [](const RecordView& r) { return r.value(3).toInt() > 0; },
         false,
         {}},
        {"an undeclared memo",
         {},
         [](const RecordView& r) { return r.memo(5).isEmpty(); },
         false,
         {}},
        {"an unknown declared field",
         {QStringLiteral("没有")},
         [](const RecordView&) { return true; },
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
        // Both uses must give the same records and the same refusals.
        for (const CopyUse use : {CopyUse::Kept, CopyUse::Scratch}) {
            EXPECT_EQ(engine.copyMatching(target, c.condition, copied, {c.declared, use}),
                      c.written);
            if (!c.written) {
                // Nothing may stand at the target after a failure, although the declared memo case
                // before the first failing one has written a table there.
                EXPECT_FALSE(TableEngine::exists(target));
                continue;
            }
            openResult(target);
            ASSERT_EQ(engine.fields().size(), 2);
            EXPECT_EQ(engine.fieldName(1), QStringLiteral("用户名称"));
            EXPECT_EQ(engine.field(2).type, FieldType::DateTime);
            EXPECT_EQ(namesOf(engine), c.rows);
            engine.first();
            // 张三 is the one record with a date. In the memo case the first row is 李四, whose date
            // is unset.
            EXPECT_EQ(engine.read(2).toDateTime(), c.rows.first() == QStringLiteral("张三")
                                                       ? QDateTime(QDate(2008, 9, 8), QTime(8, 0))
                                                       : dayZero());
            // The result is closed so that the next round can write the same path, and the source
            // is made current again because openResult had moved away from it.
            engine.close(QStringLiteral("qd"));
            ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
        }
    }

    // The chooser of a copy into several lists is held to its declared fields the same way.
    const QString other = folder.file(QStringLiteral("qd2.kvr"));
    // Reads 气损, which is not among the copied fields, so it must be declared.
    const auto byLoss = [](const RecordView& r) { return r.value(3).toInt() > 0 ? 0 : 1; };
    // An empty list declares that nothing more is read, which is stricter than passing no list:
    // the chooser in the test above reads an unlisted field without declaring it, and that copy
    // succeeds.
    EXPECT_FALSE(engine.copyMatchingInto({target, other}, byLoss, copied, QStringList{}));
    EXPECT_FALSE(TableEngine::exists(target) || TableEngine::exists(other));
    ASSERT_TRUE(engine.copyMatchingInto({target, other}, byLoss, copied,
                                        QStringList{QStringLiteral("气损")}));
    openResult(target);
    // The losses are 1, 2 and 0, so the first two records go to target and 王五 goes to other.
    EXPECT_EQ(namesOf(engine), names({"张三", "李四"}));
    openResult(other);
    EXPECT_EQ(namesOf(engine), names({"王五"}));
}

TEST_F(TableCopyTest, ScratchCopyCutShortByACrashNeverOpensAndTheSourceIsUntouched) {
    const QString filler(200, QChar(u'备'));
    // A single step around the 3000 appends avoids a commit for every record.
    ASSERT_TRUE(engine.beginStep());
    for (int i = 0; i < 3000; ++i)
        add("某", i, 0, {}, filler); // enough that the build writes pages before it ends
    ASSERT_TRUE(engine.commitStep());
    // The source must be closed here before a child process starts, because an open SQLite
    // connection must not be carried into one.
    engine.closeAll();
    const QString other = folder.file(QStringLiteral("qd2.kvr"));
    struct Case {
        const char* what;
        // The condition is passed in by the loop below, so that each kind of copy dies at the same
        // record.
        std::function<bool(TableEngine&, const RecordCondition&)> copy;
    };
    const QList<Case> cases = {
        {"scratch copy",
         [&](TableEngine& e, const RecordCondition& dieLate) {
             return e.copyMatching(target, dieLate, {}, {QStringList{}, CopyUse::Scratch});
         }},
        {"kept copy",
         [&](TableEngine& e, const RecordCondition& dieLate) {
             return e.copyMatching(target, dieLate, {}, {QStringList{}, CopyUse::Kept});
         }},
        {"copy into two lists",
         [&](TableEngine& e, const RecordCondition& dieLate) {
             return e.copyMatchingInto(
                 {target, other}, [&](const RecordView& r) { return dieLate(r) ? 1 : 0; }, {},
                 QStringList{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs in a child process with an engine of its own. Exit code 0 means that the source
        // opened and the process died at record 2500, 1 that the source did not open, and 2 that
        // the copy returned without dying.
        const auto crashingCopy = [&] {
            TableEngine crashing;
            int seen = 0;
            const bool opened = crashing.open(source, QStringLiteral("xdgj"));
            // _exit runs no destructors, so neither the engine nor the unfinished copy gets a
            // chance to tidy up.
            c.copy(crashing, [&](const RecordView&) {
                if (++seen == 2500)
                    _exit(opened ? 0 : 1); // dies in the middle of the build
                return true;
            });
            return 2;
        };
        ASSERT_EQ(test::exitCodeInChild(crashingCopy), 0);
        // From the second case on, target holds the finished list of the case before, so an older
        // list must not open after the crash either. The single copies never write to other.
        for (const QString& path : {target, other})
            EXPECT_FALSE(engine.open(path, QStringLiteral("qd")));
        // The source was just being read when the process died, so it must open and still hold its
        // 3000 records.
        ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
        EXPECT_EQ(engine.recordCount(), 3000);
        // the next use makes the list anew
        ASSERT_TRUE(engine.copyMatching(target, {}, {QStringLiteral("用户欠费")},
                                        {std::nullopt, CopyUse::Scratch}));
        openResult(target);
        EXPECT_EQ(engine.recordCount(), 3000);
        // Leaves no table open in this process when the next case starts its child.
        engine.closeAll();
    }
}

TEST_F(TableCopyTest, SortCopiesEveryKindOfValueOfTheListedFields) {
    // The values include a negative amount, a negative and the largest Int16, a large double, a
    // date before day zero and a record with nothing set.
    add("丙", -2.5, -3, QDateTime(QDate(2008, 9, 8), QTime(8, 30)), QStringLiteral("丙的记录"));
    add("甲", 0.0);
    add("乙", 1e9, 32767, QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
    for (const CopyUse use : {CopyUse::Kept, CopyUse::Scratch}) {
        ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
        // The sort key is third in the listed fields, so the result has memo 1, date 2, name 3,
        // Int16 4 and double 5.
        ASSERT_TRUE(engine.sortTo(target, {QStringLiteral("用户名称")},
                                  {QStringLiteral("备"), QStringLiteral("本次日"),
                                   QStringLiteral("用户名称"), QStringLiteral("气损"),
                                   QStringLiteral("用户欠费")},
                                  use));
        openResult(target);
        ASSERT_EQ(engine.fieldCount(), 5);
        EXPECT_EQ(namesOf(engine, 3), names({"丙", "甲", "乙"}));
        engine.goTo(1);
        EXPECT_EQ(engine.readMemo(1), QStringLiteral("丙的记录"));
        EXPECT_EQ(engine.read(2).toDateTime(), QDateTime(QDate(2008, 9, 8), QTime(8, 30)));
        EXPECT_EQ(engine.read(4).toInt(), -3);
        EXPECT_EQ(engine.read(5).toDouble(), -2.5);
        // 甲 was added without memo or date; the copy must give the same defaults as the source:
        // empty text, day zero and 0.
        engine.goTo(2);
        EXPECT_EQ(engine.readMemo(1), QString());
        EXPECT_EQ(engine.read(2).toDateTime(), dayZero());
        EXPECT_EQ(engine.read(4).toInt(), 0);
        engine.goTo(3);
        EXPECT_EQ(engine.read(2).toDateTime(), QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
        EXPECT_EQ(engine.read(4).toInt(), 32767);
        EXPECT_EQ(engine.read(5).toDouble(), 1e9);
        // Frees the target for the second use in the loop.
        engine.close(QStringLiteral("qd"));
    }
}

TEST_F(TableCopyTest, SortOrdersChineseByGb18030AndNumbersNumerically) {
    add("张", 10.0, 2, {}, QStringLiteral("张的备注"));
    add("陈", 2.0, 1);
    add("白", 10.0, 1);
    add("阿", 2.0, 2);
    add("Zhang", 1.0, 1);

    ASSERT_TRUE(engine.sortTo(target, {QStringLiteral("用户名称")}));
    openResult(target);
    // ASCII sorts before Chinese in GB18030, and these common characters stand there by their
    // reading: a, bai, chen, zhang.
    EXPECT_EQ(namesOf(engine), names({"Zhang", "阿", "白", "陈", "张"}));
    engine.goTo(5);
    EXPECT_EQ(engine.readMemo(5), QStringLiteral("张的备注"));

    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    const QString byOwed = folder.file(QStringLiteral("qd1.kvr"));
    ASSERT_TRUE(engine.sortTo(byOwed, {QStringLiteral("用户欠费")}));
    openResult(byOwed);
    // 2 < 10 numerically; equal keys keep their stored order
    EXPECT_EQ(namesOf(engine), names({"Zhang", "陈", "阿", "张", "白"}));

    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    const QString twoKeys = folder.file(QStringLiteral("qd2.kvr"));
    // 气损 decides first and the name breaks ties: Zhang, 白 and 陈 have 1, then 阿 and 张 have 2. A key
    // need not be among the copied fields, as 气损 is not.
    ASSERT_TRUE(engine.sortTo(twoKeys, {QStringLiteral("气损"), QStringLiteral("用户名称")},
                              {QStringLiteral("用户名称")}));
    openResult(twoKeys);
    EXPECT_EQ(engine.fieldCount(), 1);
    EXPECT_EQ(namesOf(engine), names({"Zhang", "白", "陈", "阿", "张"}));
}

TEST_F(TableCopyTest, SortByDateTreatsUnsetAsDayZeroAndSkipsMarkedRecords) {
    add("九月", 0, 0, QDateTime(QDate(2008, 9, 1), QTime(0, 0)));
    add("未抄", 0);
    add("八月", 0, 0, QDateTime(QDate(2008, 8, 31), QTime(23, 59)));
    add("删除", 0, 0, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Marks 删除, the record just added; its date of 2000 would otherwise put it between 未抄 and 八月.
    ASSERT_TRUE(engine.markDeleted());
    add("早于零日", 0, 0, QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
    ASSERT_TRUE(engine.sortTo(target, {QStringLiteral("本次日")}));
    openResult(target);
    // The unset date counts as day zero, which is later than 1 January 1899, so 未抄 comes second
    // rather than first.
    EXPECT_EQ(namesOf(engine), names({"早于零日", "未抄", "八月", "九月"}));
}

// Every value of every record of the current table, memos included, one line per record.
QStringList contentOf(TableEngine& engine) {
    // Memos need readMemo, the other types go through their text form. The values are joined with
    // "|", which the test below splits on, so its data must not contain that character. The walk
    // leaves the table at its end.
    QStringList rows;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        QStringList values;
        for (int position = 1; position <= engine.fieldCount(); ++position)
            values << (engine.field(position).type == FieldType::Memo
                           ? engine.readMemo(position)
                           : engine.read(position).toString());
        rows << values.join(u'|');
    }
    return rows;
}

TEST(TableCopySources, CopiesAndSortsGiveTheSameWhetherStoredOrderIsRowIdOrderOrNot) {
    // A source in row-id order is copied by SQLite itself; the same records with one inserted
    // before another (stored order no longer row-id order) are copied record by record.
    test::TempFolder folder;
    const QDateTime date(QDate(2008, 9, 8), QTime(8, 30));
    struct Row {
        const char* name;
        double owed;
        double price;
        int loss;
        QDateTime date;
        const char* memo;
        QByteArray bytes;
    };
    const QList<Row> rows = {
        {"丙", -2.5, 2.2f, -3, date, "丙的记录", "\x01\x02"},
        {"甲", 0.0, 0, 0, {}, "", ""},
        {"Zhang", 1e9, 1.5f, 32767, QDateTime(QDate(1899, 1, 1), QTime(0, 0)), "z", "ab"},
        {"删除", 5, 0, 0, {}, "删", ""},
        {"乙", 12.345678, 3.1f, 7, date, "", "x"},
    };
    // Builds the same records twice. With inserted set, row 1 is left out of the appends and put
    // in place 2 afterwards, so both tables list 丙, 甲, Zhang, 删除, 乙 but the second has 甲 created
    // last.
    const auto fill = [&](const QString& path, bool inserted) {
        TableEngine engine;
        ASSERT_TRUE(TableEngine::create(path, test::sampleFields()));
        ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
        for (int i = 0; i < rows.size(); ++i) {
            if (inserted && i == 1)
                continue; // inserted before the third record at the end
            const Row& r = rows.at(i);
            const FieldValues values = {{1, QString::fromUtf8(r.name)},
                                        {2, r.owed},
                                        {3, r.price},
                                        {4, r.loss},
                                        {5, r.date.isValid() ? QVariant(r.date) : QVariant()},
                                        {7, r.bytes}};
            ASSERT_TRUE(engine.append(values));
            // Tests the first character, so an empty memo is not written.
            if (*r.memo)
                ASSERT_TRUE(engine.appendMemo(6, {QString::fromUtf8(r.memo)}));
            // Marks 删除 while it is still the current record.
            if (i == 3)
                ASSERT_TRUE(engine.markDeleted());
        }
        if (inserted) {
            const Row& r = rows.at(1);
            // The name and the amount are enough: the other values of this row are zero, empty or
            // unset, as an omitted field reads.
            ASSERT_TRUE(engine.insertBefore(2, {{1, QString::fromUtf8(r.name)}, {2, r.owed}}));
        }
    };
    const QString inOrder = folder.file(QStringLiteral("a.kvr"));
    const QString reordered = folder.file(QStringLiteral("b.kvr"));
    fill(inOrder, false);
    fill(reordered, true);

    struct Case {
        const char* what;
        std::function<bool(TableEngine&, const QString&)> copy;
        QStringList firstColumn; // the first field of each copied record
    };
    // Zhang, 删除 and 乙 pass, but 删除 is marked, so two records remain with the memos "z" and "".
    const auto owing = [](const RecordView& r) { return r.value(2).toDouble() > 0.0000001; };
    const QList<Case> cases = {
        {"every field, no condition",
         [](TableEngine& e, const QString& to) {
             return e.copyMatching(to, {}, {}, {QStringList{}, CopyUse::Scratch});
         },
         names({"丙", "甲", "Zhang", "乙"})},
        {"chosen fields, a declared condition, memo copied",
         [&](TableEngine& e, const QString& to) {
             return e.copyMatching(to, owing,
                                   {QStringLiteral("备"), QStringLiteral("hd"),
                                    QStringLiteral("本次日"), QStringLiteral("生价")},
                                   {QStringList{QStringLiteral("用户欠费")}, CopyUse::Kept});
         },
         names({"z", ""})},
        {"sorted by name, no memo",
         [](TableEngine& e, const QString& to) {
             return e.sortTo(to, {QStringLiteral("用户名称")},
                             {QStringLiteral("用户名称"), QStringLiteral("气损"),
                              QStringLiteral("本次日"), QStringLiteral("hd")},
                             CopyUse::Scratch);
         },
         names({"Zhang", "丙", "甲", "乙"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> results;
        // Both sources are copied to the same path in turn. The engines live for one round, so the
        // result is closed before the next copy replaces it.
        for (const QString& source : {inOrder, reordered}) {
            TableEngine engine;
            ASSERT_TRUE(engine.open(source, QStringLiteral("t")));
            const QString to = folder.file(QStringLiteral("qd.kvr"));
            ASSERT_TRUE(c.copy(engine, to));
            // the copy is finished and free: another engine opens it, and the source still writes
            TableEngine other;
            ASSERT_TRUE(other.open(to, QStringLiteral("qd")));
            results << contentOf(other);
            // The extra record is marked at once, so the later cases, which copy from the same
            // source, do not pick it up.
            ASSERT_TRUE(engine.append({{1, QStringLiteral("后加")}}) && engine.markDeleted());
        }
        // The results must match in every value; the check after it guards against both being
        // wrong in the same way.
        EXPECT_EQ(results.at(0), results.at(1));
        QStringList first;
        for (const QString& row : results.at(0))
            first << row.section(u'|', 0, 0);
        EXPECT_EQ(first, c.firstColumn);
    }
}

TEST_F(TableCopyTest, AppendAllFromMatchesFieldsByName) {
    // an older, shorter layout in another order, as before an upgrade
    const QString old = folder.file(QStringLiteral("old.kvr"));
    // Compared with customerFields, the order differs, 气损 and 本次日 are absent, the name is wider
    // and 旧字段 has no counterpart.
    ASSERT_TRUE(TableEngine::create(old, {{QStringLiteral("备"), FieldType::Memo, 0},
                                          {QStringLiteral("用户名称"), FieldType::Text, 30},
                                          {QStringLiteral("旧字段"), FieldType::Double, 0},
                                          {QStringLiteral("用户欠费"), FieldType::Double, 0}}));
    ASSERT_TRUE(engine.open(old, QStringLiteral("old")));
    ASSERT_TRUE(engine.append({{1, QStringLiteral("一")},
                               {2, QStringLiteral("十五个汉字的名字真的是太长了一点")},
                               {3, 9.0},
                               {4, 12.5}}));
    ASSERT_TRUE(engine.append({{2, QStringLiteral("李四")}, {4, -3.0}}));
    ASSERT_TRUE(engine.append({{2, QStringLiteral("删掉的")}}));
    ASSERT_TRUE(engine.markDeleted());

    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    add("已有", 1.0);
    engine.skip(); // at end: stays at end after the append
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("old")));
    EXPECT_TRUE(engine.atEnd());
    // One record was there and two came over; the marked one is left behind.
    EXPECT_EQ(engine.recordCount(), 3);
    // A table cannot be appended to itself, and the alias must be that of an open table.
    EXPECT_FALSE(engine.appendAllFrom(QStringLiteral("xdgj")));
    EXPECT_FALSE(engine.appendAllFrom(QStringLiteral("nope")));

    engine.closeAll();
    ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
    // The old name field of width 30 keeps fifteen of the sixteen characters written, and the new
    // one of width 20 cuts them to ten.
    EXPECT_EQ(namesOf(engine), names({"已有", "十五个汉字的名字真的", "李四"}));
    engine.goTo(2);
    EXPECT_EQ(engine.read(2).toDouble(), 12.5);
    // Fields the old table lacks get their defaults, 0 and day zero, while the memo moves from
    // position 1 to 5 by its name.
    EXPECT_EQ(engine.read(3).toInt(), 0);
    EXPECT_EQ(engine.read(4).toDateTime(), dayZero());
    EXPECT_EQ(engine.readMemo(5), QStringLiteral("一"));
    engine.goTo(3);
    EXPECT_EQ(engine.read(2).toDouble(), -3.0);
    EXPECT_EQ(engine.readMemo(5), QString());
}

TEST_F(TableCopyTest, AppendAllFromInsideARolledBackStepLeavesNothing) {
    const QString other = folder.file(QStringLiteral("xdgj2.kvr"));
    ASSERT_TRUE(TableEngine::create(other, customerFields));
    // Opening makes this table current, so the add() below writes to it and not to the fixture's
    // source.
    ASSERT_TRUE(engine.open(other, QStringLiteral("xdgj2")));
    add("甲", 1.0, 0, {}, QStringLiteral("甲备注"));
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    add("乙", 2.0);
    ASSERT_TRUE(engine.beginStep());
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("xdgj2")));
    // Inside the step the appended record is visible to the same engine.
    EXPECT_EQ(namesOf(engine), names({"乙", "甲"}));
    engine.rollbackStep();
    EXPECT_EQ(namesOf(engine), names({"乙"}));
    engine.closeAll();
    // Reopening checks the file as well: the rollback must hold there, not just in the open table.
    ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
    EXPECT_EQ(namesOf(engine), names({"乙"}));
}

} // namespace
} // namespace vt
