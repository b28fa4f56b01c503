/*
 * Builds a 20,000-record table on disk and checks how a bulk change counts its matches, reports
 * progress and undoes itself. Each test starts from its own fresh table, filled in one step, and
 * reads values back through the same engine. Stopping from the progress callback and having SQLite
 * refuse a row are the two ways a change is broken off midway. In both cases the result has to be
 * -1 with no price altered.
 */
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt::test {
namespace {

// Enough records for several chunks of modifyAll, with prices 2.5 and 3 alternating.
struct BulkTable {
    // Members are destroyed in reverse order, so the engine goes before the folder that holds its
    // file. The path is built from the folder and must stay below it.
    TempFolder folder;
    QString path = folder.file(QStringLiteral("t.kvr"));
    TableEngine engine;
    static constexpr int kRecords = 20000;

    BulkTable() {
        EXPECT_TRUE(TableEngine::create(path, sampleFields()));
        EXPECT_TRUE(engine.open(path, QStringLiteral("t")));
        EXPECT_TRUE(engine.beginStep());
        for (int i = 1; i <= kRecords; ++i)
            EXPECT_TRUE(engine.append({{1, QStringLiteral("用户%1").arg(i)},
                                       {3, i % 2 ? 2.5f : 3.0f},
                                       {6, QStringLiteral("备%1").arg(i)}}));
        EXPECT_TRUE(engine.commitStep());
        // An arbitrary record away from both ends, so a change that moved the position would show.
        // Being odd, it starts at price 2.5 and is itself among the changed records.
        engine.goTo(7);
    }
    int countPrice(float price) {
        // The count walks the whole table, so the caller's record number is kept and restored.
        // Comparing floats with == works because 2.5, 2.75, 3 and 9 are exact in binary.
        const int keep = engine.recordNumber();
        int n = 0;
        for (engine.first(); !engine.atEnd(); engine.skip())
            n += engine.read(3).toFloat() == price;
        engine.goTo(keep);
        return n;
    }
};

TEST(ModifyAll, ChangesTheMatchingRecordsInChunksAndKeepsThePosition) {
    BulkTable t;
    QList<int> seen;
    const int changed =
        t.engine.modifyAll({{3, 2.75, FieldMatch{3, 2.5, 1e-7}}}, [&](int done, int total) {
            EXPECT_EQ(total, BulkTable::kRecords);
            seen << done;
            return true;
        });
    EXPECT_EQ(changed, BulkTable::kRecords / 2);
    // More than one report shows the work was split; the last report has to equal the total.
    EXPECT_GT(seen.size(), 1);
    EXPECT_EQ(seen.last(), BulkTable::kRecords);
    EXPECT_EQ(t.countPrice(2.75f), BulkTable::kRecords / 2);
    EXPECT_EQ(t.engine.recordNumber(), 7);
    EXPECT_EQ(t.engine.read(1).toString(), QStringLiteral("用户7"));
    EXPECT_EQ(t.engine.readMemo(6), QStringLiteral("备7"));

    // Texts match exactly; without a condition every record changes.
    EXPECT_EQ(
        t.engine.modifyAll({{1, QStringLiteral("甲"), FieldMatch{1, QStringLiteral("用户9")}}}), 1);
    // The result counts changed fields, not records: two fields in 20,000 records give 40,000.
    EXPECT_EQ(t.engine.modifyAll({{4, 5}, {2, 1.5}}), 2 * BulkTable::kRecords);
    // Each field counts its own matches; a record matching both counts twice.
    EXPECT_EQ(t.engine.modifyAll({{3, 4.0, FieldMatch{3, 2.75, 1e-7}},
                                  {2, 7.0, FieldMatch{1, QStringLiteral("用户10")}}}),
              BulkTable::kRecords / 2 + 1);
    // Record 10 is even, so its price began at 3 and matched neither 2.5 nor 2.75. Only the name
    // condition reached it.
    t.engine.goTo(10);
    EXPECT_EQ(t.engine.read(2).toDouble(), 7.0);
    EXPECT_EQ(t.engine.read(3).toFloat(), 3.0f);
    // Record 11 is odd and went from 2.5 to 2.75 to 4, while field 2 keeps the 1.5 given to every
    // record.
    t.engine.goTo(11);
    EXPECT_EQ(t.engine.read(2).toDouble(), 1.5);
    EXPECT_EQ(t.engine.read(3).toFloat(), 4.0f);
    t.engine.goTo(9);
    EXPECT_EQ(t.engine.read(1).toString(), QStringLiteral("甲"));
    EXPECT_EQ(t.engine.read(4).toInt(), 5);
}

TEST(ModifyAll, AStopOrAFailureLeavesEveryRecordAsItWas) {
    BulkTable t;
    // Stopped after the first chunk: the chunk already written is undone.
    EXPECT_EQ(t.engine.modifyAll({{3, 9.0}}, [](int, int) { return false; }), -1);
    EXPECT_EQ(t.countPrice(9.0f), 0);

    // A write refused by the file half way through.
    t.engine.closeAll();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(t.path.toUtf8().constData(), &db), SQLITE_OK);
    // The trigger is stored in the file, so it still acts after the engine reopens it. ABORT takes
    // back only the failing statement; rows changed by earlier statements must be undone by the
    // engine.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN old.rid = 15000 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(t.engine.open(t.path, QStringLiteral("t")));
    EXPECT_EQ(t.engine.modifyAll({{3, 9.0}}), -1);
    EXPECT_EQ(t.countPrice(9.0f), 0);
    EXPECT_EQ(t.countPrice(2.5f), BulkTable::kRecords / 2);

    // Memo fields and unknown positions are refused.
    EXPECT_EQ(t.engine.modifyAll({{6, QStringLiteral("x")}}), -1);
    EXPECT_EQ(t.engine.modifyAll({{99, 1}}), -1);
}

} // namespace
} // namespace vt::test
