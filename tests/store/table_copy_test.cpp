#include "platform/dates.h"
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::names;
using test::namesOf;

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
    void add(const char* name, double owed, int loss = 0, const QDateTime& date = {},
             const QString& memo = {}) {
        ASSERT_TRUE(engine.append({{1, QString::fromUtf8(name)},
                                   {2, owed},
                                   {3, loss},
                                   {4, date.isValid() ? QVariant(date) : QVariant()}}));
        if (!memo.isEmpty()) {
            ASSERT_TRUE(engine.appendMemo(5, {memo}));
        }
    }
    // Opens a result table under "qd" and makes it current.
    void openResult(const QString& path) {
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
    engine.goTo(2);

    int seen = 0;
    ASSERT_TRUE(engine.copyMatching(
        target,
        [&](const RecordView& record) {
            ++seen;
            EXPECT_EQ(record.value(2), record.value(QStringLiteral("用户欠费")));
            EXPECT_EQ(record.value(5).toString(), record.memo(5));
            return record.value(QStringLiteral("用户欠费")).toDouble() > 0.0000001;
        },
        {QStringLiteral("备"), QStringLiteral("用户名称"), QStringLiteral("本次日")}));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(engine.currentAlias(), QStringLiteral("xdgj"));
    EXPECT_EQ(engine.recordNumber(), 2);

    openResult(target);
    ASSERT_EQ(engine.fieldCount(), 3);
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("备"));
    EXPECT_EQ(engine.field(1).type, FieldType::Memo);
    EXPECT_EQ(engine.fieldName(2), QStringLiteral("用户名称"));
    EXPECT_EQ(engine.field(2).width, 20);
    EXPECT_EQ(engine.field(3).type, FieldType::DateTime);
    EXPECT_EQ(namesOf(engine, 2), names({"张三", "王五"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(1), QStringLiteral("张三的记录"));
    EXPECT_EQ(engine.read(3).toDateTime(), dayZero());
    engine.skip();
    EXPECT_EQ(engine.readMemo(1), QStringLiteral("王五"));
    EXPECT_EQ(engine.read(3).toDateTime(), QDateTime(QDate(2008, 9, 8), QTime(8, 0)));
}

TEST_F(TableCopyTest, NoMatchGivesAValidEmptyTableWithTheListedFields) {
    add("张三", 1.0);
    ASSERT_TRUE(TableEngine::create(target, {{QStringLiteral("旧"), FieldType::Text, 5}}));
    ASSERT_TRUE(engine.copyMatching(target, [](const RecordView&) { return false; },
                                    {QStringLiteral("气损"), QStringLiteral("用户名称")}));
    openResult(target);
    EXPECT_EQ(engine.recordCount(), 0);
    ASSERT_EQ(engine.fieldCount(), 2);
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("气损"));
    EXPECT_EQ(engine.fieldName(2), QStringLiteral("用户名称"));
    engine.first();
    EXPECT_TRUE(engine.atStart() && engine.atEnd());
}

TEST_F(TableCopyTest, WithoutConditionOrFieldsEverythingIsCopied) {
    add("张三", 1.0, 0, {}, QStringLiteral("m"));
    add("李四", 2.0);
    ASSERT_TRUE(engine.copyMatching(target, {}));
    openResult(target);
    EXPECT_EQ(engine.fields().size(), customerFields.size());
    EXPECT_EQ(namesOf(engine), names({"张三", "李四"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(5), QStringLiteral("m"));
}

TEST_F(TableCopyTest, RefusedCopiesLeaveNoTable) {
    add("张三", 1.0);
    EXPECT_FALSE(engine.copyMatching(target, {}, {QStringLiteral("没有这个字段")}));
    EXPECT_FALSE(engine.copyMatching(target, {}, {QStringLiteral("气损"), QStringLiteral("气损")}));
    EXPECT_FALSE(TableEngine::exists(target));
    EXPECT_FALSE(engine.copyMatching(source, {})); // the open table itself
    EXPECT_FALSE(engine.sortTo(source, {QStringLiteral("用户名称")}));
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
    const auto choose = [&](const RecordView& record) {
        ++seen;
        const double owed = record.value(2).toDouble();
        return owed > 0 ? 0 : owed < 0 ? 1 : record.value(1).toString() == QStringLiteral("李四") ? 7 : -1;
    };
    ASSERT_TRUE(engine.copyMatchingInto({owing, prepaid}, choose,
                                        {QStringLiteral("用户名称"), QStringLiteral("备")}));
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(engine.currentAlias(), QStringLiteral("xdgj"));
    openResult(owing);
    EXPECT_EQ(namesOf(engine), names({"张三", "赵六"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(2), QStringLiteral("张"));
    openResult(prepaid);
    EXPECT_EQ(namesOf(engine), names({"王五", "钱七"}));
    engine.close(QStringLiteral("qd"));

    // Refused: a target twice, the open table, an unknown field; no table is left behind.
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    EXPECT_FALSE(engine.copyMatchingInto({target, target}, choose));
    EXPECT_FALSE(engine.copyMatchingInto({target, source}, choose));
    EXPECT_FALSE(engine.copyMatchingInto({target, owing}, choose, {QStringLiteral("没有")}));
    EXPECT_FALSE(TableEngine::exists(target));
}

TEST_F(TableCopyTest, SortOrdersChineseByGb18030AndNumbersNumerically) {
    add("张", 10.0, 2, {}, QStringLiteral("张的备注"));
    add("陈", 2.0, 1);
    add("白", 10.0, 1);
    add("阿", 2.0, 2);
    add("Zhang", 1.0, 1);

    ASSERT_TRUE(engine.sortTo(target, {QStringLiteral("用户名称")}));
    openResult(target);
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
    ASSERT_TRUE(engine.markDeleted());
    add("早于零日", 0, 0, QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
    ASSERT_TRUE(engine.sortTo(target, {QStringLiteral("本次日")}));
    openResult(target);
    EXPECT_EQ(namesOf(engine), names({"早于零日", "未抄", "八月", "九月"}));
}

TEST_F(TableCopyTest, AppendAllFromMatchesFieldsByName) {
    // an older, shorter layout in another order, as before an upgrade
    const QString old = folder.file(QStringLiteral("old.kvr"));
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
    EXPECT_EQ(engine.recordCount(), 3);
    EXPECT_FALSE(engine.appendAllFrom(QStringLiteral("xdgj")));
    EXPECT_FALSE(engine.appendAllFrom(QStringLiteral("nope")));

    engine.closeAll();
    ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
    EXPECT_EQ(namesOf(engine), names({"已有", "十五个汉字的名字真的", "李四"}));
    engine.goTo(2);
    EXPECT_EQ(engine.read(2).toDouble(), 12.5);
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
    ASSERT_TRUE(engine.open(other, QStringLiteral("xdgj2")));
    add("甲", 1.0, 0, {}, QStringLiteral("甲备注"));
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    add("乙", 2.0);
    ASSERT_TRUE(engine.beginStep());
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("xdgj2")));
    EXPECT_EQ(namesOf(engine), names({"乙", "甲"}));
    engine.rollbackStep();
    EXPECT_EQ(namesOf(engine), names({"乙"}));
    engine.closeAll();
    ASSERT_TRUE(engine.open(source, QStringLiteral("xdgj")));
    EXPECT_EQ(namesOf(engine), names({"乙"}));
}

} // namespace
} // namespace vt
