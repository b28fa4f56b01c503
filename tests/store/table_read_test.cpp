/*
 * Holds readRecords, which passes a range of records to a callback, against reading the same
 * records one at a time with goTo, read and readMemo. The fixture makes eight records whose stored
 * order differs from the order they were added in, with missing fields, missing memos and one
 * record marked as deleted among them.
 */
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::sampleFields;

// Every field of a record as goTo and read (and readMemo) give it.
QVariantList readOneByOne(TableEngine& engine, int record) {
    engine.goTo(record);
    QVariantList values;
    for (int p = 1; p <= engine.fieldCount(); ++p)
        values << (engine.field(p).type == FieldType::Memo ? QVariant(engine.readMemo(p))
                                                           : engine.read(p));
    return values;
}

class TableReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvr_ = folder_.file(QStringLiteral("t.kvr"));
        ASSERT_TRUE(TableEngine::create(kvr_, sampleFields()));
        ASSERT_TRUE(engine_.open(kvr_, QStringLiteral("t")));
        for (int i = 1; i <= 6; ++i) {
            // For i = 2 this gives 用户2, 2.5, 0.5, 2, 10:02 on 2 September 2008 and "b2". Multiples
            // of a quarter are exact in float and double, so values can be compared with ==.
            FieldValues values = {{1, QStringLiteral("用户%1").arg(i)},
                                  {2, i * 1.25},
                                  {3, float(i) / 4},
                                  {4, i},
                                  {5, QDateTime(QDate(2008, 9, i), QTime(10, i))},
                                  {7, QByteArray("b") + QByteArray::number(i)}};
            if (i == 3)
                values = {{1, QStringLiteral("空")}}; // every other field unset
            ASSERT_TRUE(engine_.append(values));
            if (i % 2 == 0)
                ASSERT_TRUE(engine_.appendMemo(6, {QStringLiteral("备注%1\r\n").arg(i)}));
        }
        // Records inserted before others: the stored order is no longer the row ids' order.
        ASSERT_TRUE(engine_.insertBefore(2, {{1, QStringLiteral("插入甲")}, {2, 9.5}}));
        ASSERT_TRUE(engine_.appendMemo(6, {QStringLiteral("插入的备注")}));
        ASSERT_TRUE(engine_.insertBefore(1, {{1, QStringLiteral("插入乙")}}));
        // The mark falls on 插入乙, which is still counted and read. The stored order is now 插入乙,
        // 用户1, 插入甲, 用户2, 空, 用户4, 用户5, 用户6.
        ASSERT_TRUE(engine_.markDeleted());
    }

    test::TempFolder folder_;
    QString kvr_;
    TableEngine engine_;
};

TEST_F(TableReadTest, WholeRecordsReadAsFieldByFieldInStoredOrder) {
    const int count = engine_.recordCount();
    ASSERT_EQ(count, 8);
    engine_.goTo(4);
    QList<int> numbers;
    QList<QVariantList> records;
    // The range 0 to 13 reaches past both ends and is cut to records 1 to 8.
    ASSERT_TRUE(engine_.readRecords(0, count + 5, [&](int number, const RecordView& record) {
        numbers << number;
        QVariantList values;
        for (int p = 1; p <= engine_.fieldCount(); ++p)
            values << (engine_.field(p).type == FieldType::Memo ? QVariant(record.memo(p))
                                                                : record.value(p));
        EXPECT_EQ(record.value(QStringLiteral("用户名称")), values.first());
        records << values;
        return true;
    }));
    // Reading a range leaves the current record alone. This has to be checked before readOneByOne
    // below moves it with goTo.
    EXPECT_EQ(engine_.recordNumber(), 4);
    ASSERT_EQ(numbers.size(), count);
    for (int n = 1; n <= count; ++n) {
        EXPECT_EQ(numbers[n - 1], n);
        EXPECT_EQ(records[n - 1], readOneByOne(engine_, n)) << "record " << n;
    }
    EXPECT_EQ(records[0][0].toString(), QStringLiteral("插入乙"));
    EXPECT_EQ(records[2][5].toString(), QStringLiteral("插入的备注"));
    EXPECT_EQ(records[4][5].toString(), QString()); // "空": no memo, every field empty
    EXPECT_EQ(records[4][1].toDouble(), 0.0);
}

TEST_F(TableReadTest, APartOfTheTableAndAStopReadOnlyWhatTheyAskFor) {
    QList<int> numbers;
    EXPECT_TRUE(engine_.readRecords(2, 4, [&](int number, const RecordView& record) {
        numbers << number;
        // The callback itself moves the engine to another record here, and the running read must
        // still deliver 2, 3 and 4.
        EXPECT_EQ(record.value(1), readOneByOne(engine_, number).first());
        return true;
    }));
    EXPECT_EQ(numbers, (QList<int>{2, 3, 4}));

    numbers.clear();
    // Record 5 is still delivered, since the callback stops the read only by its answer to it; the
    // stop makes readRecords return false.
    EXPECT_FALSE(engine_.readRecords(1, 8, [&](int number, const RecordView&) {
        numbers << number;
        return number < 5;
    }));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5}));

    EXPECT_TRUE(engine_.readRecords(7, 3, [](int, const RecordView&) {
        ADD_FAILURE() << "an empty range visits nothing";
        return true;
    }));
    TableEngine none;
    EXPECT_FALSE(none.readRecords(1, 1, [](int, const RecordView&) { return true; }));
}

} // namespace
} // namespace vt
