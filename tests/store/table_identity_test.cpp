/*
 * Tests the identities of records: numbers above 0 that a record gets from giveIdentity and keeps
 * through changes and whole copies, where 0 means it has none. The fixture builds a fresh table of
 * four records for each test. Its helpers walk whichever table is current, so a test that has
 * opened a copy must return to the first table before looking at it again. Names, not record
 * numbers, tie most checks to a record, because inserts, packs and sorts renumber.
 */
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/must.h"
#include "support/temp_folder.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::names;
using test::sampleFields;

const QString kAlias = QStringLiteral("t");

class TableIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        ASSERT_TRUE(engine.open(path, kAlias));
        for (const QString& name : names({"甲", "乙", "丙", "丁"}))
            ASSERT_TRUE(engine.append({{1, name}, {6, name + QStringLiteral("的备注")}}));
    }
    // Gives every record of the current table its identity.
    void giveAll() {
        for (engine.first(); !engine.atEnd(); engine.skip())
            ASSERT_NE(engine.giveIdentity(), 0);
    }
    // The identity of each record of the current table, by name.
    QHash<QString, qint64> identities() {
        // Keyed by name, so of several records with one name only the last in stored order stays
        // in the hash. The walk leaves the engine at the end of the table.
        QHash<QString, qint64> found;
        for (engine.first(); !engine.atEnd(); engine.skip())
            found.insert(engine.read(1).toString(), engine.identity());
        return found;
    }

    // The order of these members counts: path is built from folder, and since members are
    // destroyed in reverse, the engine goes before the folder that holds its files.
    test::TempFolder folder;
    QString path = folder.file(QStringLiteral("t.kvr"));
    TableEngine engine;
};

TEST_F(TableIdentityTest, ARecordHasNoneUntilGivenOneAndKeepsItThen) {
    engine.goTo(2);
    EXPECT_EQ(engine.identity(), 0);
    const qint64 given = engine.giveIdentity();
    EXPECT_GT(given, 0);
    EXPECT_EQ(engine.identity(), given);
    EXPECT_EQ(engine.giveIdentity(), given);
    engine.goTo(1);
    EXPECT_EQ(engine.identity(), 0); // the others get none with it
    // From the first identity on, new records get one of their own.
    ASSERT_TRUE(engine.append({{1, QStringLiteral("戊")}}));
    // This puts 己 first and moves 乙 from record 2 to record 3, so the checks below go by name.
    ASSERT_TRUE(engine.insertBefore(1, {{1, QStringLiteral("己")}}));
    const QHash<QString, qint64> found = identities();
    EXPECT_EQ(found.value(QStringLiteral("乙")), given);
    EXPECT_GT(found.value(QStringLiteral("戊")), 0);
    EXPECT_GT(found.value(QStringLiteral("己")), 0);
    EXPECT_NE(found.value(QStringLiteral("戊")), found.value(QStringLiteral("己")));
    EXPECT_NE(found.value(QStringLiteral("戊")), given);
    engine.closeAll();
    ASSERT_TRUE(engine.open(path, kAlias));
    EXPECT_EQ(identities(), found);
}

TEST_F(TableIdentityTest, AnIdentityGivenInAStepThatIsTakenBackIsGone) {
    engine.goTo(3);
    ASSERT_TRUE(engine.beginStep());
    ASSERT_NE(engine.giveIdentity(), 0);
    engine.rollbackStep();
    EXPECT_EQ(engine.identity(), 0);
    ASSERT_TRUE(engine.append({{1, QStringLiteral("戊")}}));
    // Once a table has identities, an append gives the new record one, as the first test shows. A
    // 0 here therefore means that the rollback undid that state of the table too.
    EXPECT_EQ(engine.identity(), 0); // the table has none yet
}

// Whatever keeps a record keeps its identity: changes, a pack, inserts before it, the copies
// of whole records that a sort, a split or an undo copy makes.
TEST_F(TableIdentityTest, EveryChangeAndWholeCopyOfARecordKeepsItsIdentity) {
    struct Case {
        const char* label;
        // The cases that change the table in place negate their result: success gives false, and
        // the loop then examines the table itself. A failure gives true and sends the loop to open
        // `copy`, which does not exist yet, because these cases come before the first one that
        // makes it.
        std::function<bool(TableEngine&, const QString& copy)> change; // true: read `copy`
    };
    const Case cases[] = {
        {"modify",
         [](TableEngine& e, const QString&) {
             e.goTo(2);
             return !e.modify({{1, QStringLiteral("乙")}, {2, 5.0}, {6, QStringLiteral("新")}});
         }},
        {"pack",
         [](TableEngine& e, const QString&) {
             e.goTo(1);
             return !(e.markDeleted() && e.pack());
         }},
        {"insert before",
         [](TableEngine& e, const QString&) {
             // The second insert counts the first: 新一, 丁, 甲, 丙, 乙 becomes 新一, 丁, 新二, 甲, 丙, 乙. One
             // record lands at the front and one in the middle.
             return !(e.insertBefore(1, {{1, QStringLiteral("新一")}}) &&
                      e.insertBefore(3, {{1, QStringLiteral("新二")}}));
         }},
        {"sort", [](TableEngine& e,
                    const QString& copy) { return e.sortTo(copy, {QStringLiteral("用户名称")}); }},
        {"copy by SQLite",
         [](TableEngine& e, const QString& copy) { return e.copyMatching(copy, {}); }},
        {"copy row by row",
         [](TableEngine& e, const QString& copy) {
             return e.copyMatching(copy, [](const RecordView&) { return true; });
         }},
        {"copy after an insert",
         [](TableEngine& e, const QString& copy) {
             return e.insertBefore(1, {{1, QStringLiteral("新一")}}) && e.copyMatching(copy, {});
         }},
        {"undo copy",
         [](TableEngine& e, const QString& copy) {
             e.goTo(3);
             return e.replaceWithCurrentRecord(copy, copy + QStringLiteral(".work.kvr"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The table of the round before, or of SetUp, must be closed, since create refuses an open
        // pair.
        engine.closeAll();
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        ASSERT_TRUE(engine.open(path, kAlias));
        for (const QString& name : names({"丁", "甲", "丙", "乙"}))
            ASSERT_TRUE(engine.append({{1, name}, {6, name}}));
        giveAll();
        const QHash<QString, qint64> before = identities();
        const QString copy = folder.file(QStringLiteral("copy.kvr"));
        if (c.change(engine, copy)) {
            ASSERT_TRUE(engine.open(copy, QStringLiteral("copy")));
            EXPECT_GE(engine.recordCount(), 1);
        }
        for (auto [name, identity] : identities().asKeyValueRange()) {
            SCOPED_TRACE(name.toStdString());
            // A name missing from `before` falls back to its own identity, so this check binds
            // only the old records; for new ones the next line alone counts.
            EXPECT_EQ(identity, before.value(name, identity)); // new records: their own
            EXPECT_GT(identity, 0);
        }
        engine.close(QStringLiteral("copy"));
    }
}

TEST_F(TableIdentityTest, CopiesOfSomeFieldsAndAppendedRecordsTakeNoIdentityAlong) {
    giveAll();
    const QString list = folder.file(QStringLiteral("list.kvr"));
    ASSERT_TRUE(engine.copyMatching(list, {}, {QStringLiteral("用户名称")}));
    ASSERT_TRUE(engine.open(list, QStringLiteral("list")));
    const QHash<QString, qint64> listed = identities();
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(QSet<qint64>(listed.cbegin(), listed.cend()), QSet<qint64>{0});

    // Appended from another table, records are new ones: new identities.
    must(engine.setCurrent(kAlias));
    const QHash<QString, qint64> before = identities();
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("list")));
    // Each name now occurs twice, once old and once appended, so the hash by name would hold only
    // four of the eight identities. A list keeps one entry per record.
    QList<qint64> all;
    for (engine.first(); !engine.atEnd(); engine.skip())
        all << engine.identity();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(QSet<qint64>(all.cbegin(), all.cend()).size(), 8);
    EXPECT_FALSE(all.contains(0));
    EXPECT_EQ(
        QList<qint64>(all.cbegin(), all.cbegin() + 4),
        (QList<qint64>{before.value(QStringLiteral("甲")), before.value(QStringLiteral("乙")),
                       before.value(QStringLiteral("丙")), before.value(QStringLiteral("丁"))}));
}

TEST_F(TableIdentityTest, ARecordCopyKeepsItsNote) {
    engine.goTo(2);
    const QString copy = folder.file(QStringLiteral("copy.kvr"));
    const QString work = folder.file(QStringLiteral("work.kvr"));
    ASSERT_TRUE(engine.replaceWithCurrentRecord(copy, work, QStringLiteral("收据编号00000001")));
    ASSERT_TRUE(engine.open(copy, QStringLiteral("copy")));
    EXPECT_EQ(engine.tableNote(), QStringLiteral("收据编号00000001"));
    engine.close(QStringLiteral("copy"));
    must(engine.setCurrent(kAlias));
    EXPECT_EQ(engine.tableNote(), QString());
    // Written over the copy that has a note, this time without one: the earlier note must not
    // survive in the replaced file.
    ASSERT_TRUE(engine.replaceWithCurrentRecord(copy, work));
    ASSERT_TRUE(engine.open(copy, QStringLiteral("copy")));
    EXPECT_EQ(engine.tableNote(), QString());
}

} // namespace
} // namespace vt
