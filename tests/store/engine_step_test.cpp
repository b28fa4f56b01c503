#include "store/engine_step.h"
#include "store/record_table.h"
#include "store/store_failure.h"
#include "store/table_test_support.h"
#include "support/failing_vfs.h"
#include "support/must.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::sampleFields;

class EngineStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
        ASSERT_TRUE(engine.append({{1, QStringLiteral("甲")}, {2, 5.0}}));
        ASSERT_TRUE(TableEngine::create(other, sampleFields()));
        ASSERT_TRUE(engine.open(other, QStringLiteral("o")));
        must(engine.setCurrent(QStringLiteral("t")));
        engine.goTo(1);
    }
    // The balance of the first record of `path` as another engine reads it from the disk.
    double onDisk() {
        TableEngine reader;
        engine.close(QStringLiteral("t"));
        const bool opened = reader.open(path, QStringLiteral("r"));
        const double value = opened ? (reader.first(), reader.read(2).toDouble()) : -1;
        reader.close(QStringLiteral("r"));
        must(engine.open(path, QStringLiteral("t")));
        return value;
    }

    test::TempFolder folder;
    QString path = folder.file(QStringLiteral("t.kvr"));
    QString other = folder.file(QStringLiteral("o.kvr"));
    TableEngine engine;
};

// Left uncommitted, by any way out of its scope, the step is undone on the table it began on,
// even when another table is current by then; committed, it stays.
TEST_F(EngineStepTest, AStepNotCommittedIsRolledBackOnItsOwnTable) {
    {
        EngineStep step(engine);
        ASSERT_TRUE(step.begun());
        ASSERT_TRUE(engine.modify({{2, 9.0}}));
        must(engine.setCurrent(QStringLiteral("o")));
    }
    must(engine.setCurrent(QStringLiteral("t")));
    engine.goTo(1);
    EXPECT_EQ(engine.read(2).toDouble(), 5.0);
    EXPECT_EQ(onDisk(), 5.0);

    must(engine.setCurrent(QStringLiteral("t")));
    engine.goTo(1);
    {
        EngineStep step(engine);
        ASSERT_TRUE(engine.modify({{2, 7.0}}));
        EXPECT_TRUE(step.commit());
        EXPECT_FALSE(step.commit()); // once only
    }
    EXPECT_EQ(onDisk(), 7.0);
}

// A second step while one is open does not begin, and leaves the first one alone.
TEST_F(EngineStepTest, ASecondStepInsideTheFirstDoesNotBegin) {
    EngineStep first(engine);
    ASSERT_TRUE(first.begun());
    ASSERT_TRUE(engine.modify({{2, 8.0}}));
    {
        EngineStep second(engine);
        EXPECT_FALSE(second.begun());
        EXPECT_FALSE(second.commit());
    }
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(onDisk(), 8.0);
}

// A commit the disk refuses says why: the statement, the table's file and SQLite's own words.
TEST_F(EngineStepTest, ACommitThatFailsKeepsItsReason) {
    test::FailingVfs failing(test::FailingVfs::Mode::EveryWriteOnceArmed);
    engine.closeAll();
    ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
    engine.goTo(1);
    EngineStep step(engine);
    ASSERT_TRUE(step.begun());
    ASSERT_TRUE(engine.modify({{2, 6.0}}));
    failing.arm();
    EXPECT_FALSE(step.commit());
    const QString reason = lastStoreFailure();
    EXPECT_TRUE(reason.contains(QStringLiteral(" ") + path + QStringLiteral(": ")))
        << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QStringLiteral("database or disk is full (13)")))
        << reason.toStdString();
}

} // namespace
} // namespace vt
