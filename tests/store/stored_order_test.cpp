/*
 * Exercises inserting records in the middle of a table and checks that the resulting order
 * survives reopening, rollback, copying, sorting and a crash. The fixture keeps one table under
 * the alias "t" and gives every record a memo built from its name, so a walk over the table shows
 * both a wrong order and a memo that went to the wrong record. Tests compare that walk with a
 * written-out list or with a plain list changed in parallel. The file itself is looked at through
 * SQLite directly, after the engine has closed it.
 */
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt {
namespace {

using test::names;
using test::namesOf;
using test::sampleFields;

// What the file of a closed table says about its order key.
struct OrderColumn {
    QString format;       // main.meta's format
    // When this stays false, nullKeys keeps its 0 because the count is not run.
    bool present = false; // records has the column ord
    int nullKeys = 0;     // records whose ord is NULL
};

// Opens the file read-only, so that looking at it cannot change what the test goes on to check. A
// file that does not open gives the defaults: an empty format, no column and 0 null keys.
OrderColumn orderColumnOf(const QString& kvrPath) {
    OrderColumn found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(kvrPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return found;
    }
    // Runs one statement and passes every row to onRow. If the statement cannot be prepared, stmt
    // stays null, no row is seen, and finalizing null is harmless, so the result keeps its
    // default.
    auto query = [&](const char* sql, auto&& onRow) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                onRow(stmt);
        }
        sqlite3_finalize(stmt);
    };
    // The text belongs to the statement and is gone after the next step, so it is copied into a
    // QString at once.
    query("SELECT value FROM meta WHERE key = 'format'", [&](sqlite3_stmt* row) {
        found.format =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
    });
    // This gives one row per column of records, hence the "or": a match must not be lost when
    // later columns have other names.
    query("SELECT name FROM pragma_table_info('records')", [&](sqlite3_stmt* row) {
        found.present =
            found.present ||
            qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "ord") == 0;
    });
    // Without the column this statement would not even compile.
    if (found.present) {
        query("SELECT count(*) FROM records WHERE ord IS NULL",
              [&](sqlite3_stmt* row) { found.nullKeys = sqlite3_column_int(row, 0); });
    }
    // sqlite3_close refuses while statements are open; query has finalized its own by now.
    sqlite3_close(db);
    return found;
}

class StoredOrderTest : public ::testing::Test {
protected:
    // A table as every build makes it, and as earlier builds made all tables: no order key.
    void SetUp() override {
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        openTable();
    }
    void openTable() { ASSERT_TRUE(engine.open(path, QStringLiteral("t"))); }
    // Closing first means that what is read next comes from the file, not from state held by the
    // open table.
    void reopen() {
        engine.closeAll();
        openTable();
    }
    void appendNamed(std::initializer_list<const char*> list) {
        for (const QString& name : names(list))
            ASSERT_TRUE(engine.append({{1, name}, {6, name + QStringLiteral("的备注")}}));
    }
    // recordNumber counts from 1 and is the number the new record will have; count + 1 puts it at
    // the end. The result is returned rather than asserted so that tests can also expect a
    // refusal.
    bool insert(int recordNumber, const QString& name) {
        return engine.insertBefore(recordNumber, {{1, name}, {6, name + QStringLiteral("的备注")}});
    }
    // Names in stored order; each record's memo must still be its own.
    QStringList records() {
        // A foreign memo puts "<memo>" in the list, so one comparison covers order and memos.
        // Records marked as deleted are listed until pack() removes them. The walk leaves the
        // table at its end, so a test that needs a position must set it again.
        QStringList list;
        for (engine.first(); !engine.atEnd(); engine.skip()) {
            const QString name = engine.read(1).toString();
            list << (engine.readMemo(6) == name + QStringLiteral("的备注")
                         ? name
                         : QStringLiteral("<memo>"));
        }
        return list;
    }

    // The order of these members matters: path is built from folder, and engine, declared last, is
    // destroyed before the folder that holds its files.
    test::TempFolder folder;
    QString path = folder.file(QStringLiteral("xdgj.kvr"));
    TableEngine engine;
};

TEST_F(StoredOrderTest, InsertTakesThePlaceAndKeepsItAfterReopen) {
    struct Case {
        int place;
        QStringList order;
    };
    const Case cases[] = {
        {1, names({"新", "a", "b", "c"})},
        {2, names({"a", "新", "b", "c"})},
        {3, names({"a", "b", "新", "c"})},
        {4, names({"a", "b", "c", "新"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Every case starts from a new empty table at the same path, so the old one has to be
        // closed before it is replaced.
        engine.closeAll();
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        openTable();
        appendNamed({"a", "b", "c"});
        // With three records the valid places are 1 to 4, so 0 and 5 are the nearest refused
        // numbers on either side.
        EXPECT_FALSE(insert(0, QStringLiteral("x")));
        EXPECT_FALSE(insert(5, QStringLiteral("x")));

        ASSERT_TRUE(insert(c.place, QStringLiteral("新")));
        // The inserted record becomes the current one. For place 2 the order is a, 新, b, c and the
        // record number is 2.
        EXPECT_EQ(engine.recordNumber(), c.place);
        EXPECT_EQ(engine.read(1).toString(), QStringLiteral("新"));
        EXPECT_EQ(records(), c.order);
        // an append after an insert goes to the end
        ASSERT_TRUE(engine.append({{1, QStringLiteral("尾")}, {6, QStringLiteral("尾的备注")}}));
        // Three appended records, one inserted and this one make five.
        EXPECT_EQ(engine.recordNumber(), 5);
        reopen();
        EXPECT_EQ(records(), c.order + names({"尾"}));
    }
}

// In an empty table 1 is the sole valid place, being count + 1. The second insert then has a
// record to go before.
TEST_F(StoredOrderTest, InsertIntoAnEmptyTable) {
    ASSERT_TRUE(insert(1, QStringLiteral("新")));
    ASSERT_TRUE(insert(1, QStringLiteral("前")));
    reopen();
    EXPECT_EQ(records(), names({"前", "新"}));
}

// Many inserts at one place use up the free keys there: the records around it are renumbered.
TEST_F(StoredOrderTest, CrowdedPlacesAreRenumberedAndKeepTheOrder) {
    struct Case {
        const char* where;
        // Turns the present record count into the place of the next insert; with 100 records the
        // middle is 51.
        int (*place)(int count);
    };
    const Case cases[] = {
        {"before the first", [](int) { return 1; }},
        {"before the second", [](int) { return 2; }},
        {"in the middle", [](int count) { return count / 2 + 1; }},
        {"before the last", [](int count) { return count; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine.closeAll();
        ASSERT_TRUE(TableEngine::create(path, sampleFields()));
        openTable();
        QStringList model;
        // One step spans the appends and the inserts, so any renumbering happens while earlier
        // changes are still uncommitted.
        ASSERT_TRUE(engine.beginStep());
        for (int i = 0; i < 100; ++i) {
            model << QStringLiteral("r%1").arg(i);
            ASSERT_TRUE(
                engine.append({{1, model.last()}, {6, model.last() + QStringLiteral("的备注")}}));
        }
        for (int i = 0; i < 120; ++i) {
            const int place = c.place(int(model.size()));
            const QString name = QStringLiteral("n%1").arg(i);
            ASSERT_TRUE(insert(place, name));
            // Places count from 1 and list indexes from 0: place 51 is index 50.
            model.insert(place - 1, name);
        }
        ASSERT_TRUE(engine.commitStep());
        EXPECT_EQ(records(), model);
        reopen();
        EXPECT_EQ(records(), model);
    }
}

// Random inserts, appends and deletions against a plain list, some steps committed and some
// rolled back; the table is reopened now and then.
TEST_F(StoredOrderTest, RandomChangesKeepTheOrderOfAPlainList) {
    // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
    QRandomGenerator random(5826);
    QStringList model;
    for (int round = 0; round < 12; ++round) {
        // Rounds 3, 7 and 11 are rolled back. The working list is separate from model, which holds
        // the last committed state to return to.
        const bool keep = round % 4 != 3;
        QStringList changed = model;
        ASSERT_TRUE(engine.beginStep());
        for (int i = 0; i < 25; ++i) {
            const QString name = QStringLiteral("n%1.%2").arg(round).arg(i);
            const int count = int(changed.size());
            // Values 0 to 2 insert at a fixed kind of place, 3 to 5 at a random one, 6 and 7
            // append, 8 and 9 delete. An empty table gets an append instead of a deletion.
            const int choice = random.bounded(10);
            if (choice < 6) {
                const int places[] = {2, count / 2 + 1, count};
                // Small tables need the clamp: with no records the candidates are 2, 1 and 0, and
                // all become 1.
                const int place = choice < 3 ? std::clamp(places[choice], 1, count + 1)
                                             : random.bounded(count + 1) + 1;
                ASSERT_TRUE(insert(place, name));
                changed.insert(place - 1, name);
            } else if (choice < 8 || count == 0) {
                ASSERT_TRUE(engine.append({{1, name}, {6, name + QStringLiteral("的备注")}}));
                changed.append(name);
            } else {
                // count is above 0 here, because the branch before takes the empty table.
                const int place = random.bounded(count) + 1;
                engine.goTo(place);
                ASSERT_TRUE(engine.markDeleted());
                ASSERT_TRUE(engine.pack());
                changed.removeAt(place - 1);
            }
        }
        // The uncommitted state is checked before the round is kept or undone.
        ASSERT_EQ(records(), changed) << "round " << round;
        if (keep) {
            ASSERT_TRUE(engine.commitStep());
            model = changed;
        } else {
            engine.rollbackStep();
        }
        // Rounds 2, 5, 8 and 11 reopen; round 11 does so right after a rollback.
        if (round % 3 == 2)
            reopen();
        ASSERT_EQ(records(), model) << "round " << round;
    }
}

TEST_F(StoredOrderTest, CopiesSortsPackAndAppendAllFollowTheStoredOrder) {
    appendNamed({"b", "d", "e"});
    // b, d, e becomes a, b, d, e and then, with c at place 3, a, b, c, d, e. Stored order now
    // differs from the order of creation.
    ASSERT_TRUE(insert(1, QStringLiteral("a")));
    ASSERT_TRUE(insert(3, QStringLiteral("c")));
    engine.goTo(4);
    ASSERT_TRUE(engine.markDeleted()); // "d"
    engine.goTo(2);
    ASSERT_TRUE(engine.write(2, 1.0)); // "b" and "c" get the same sort key
    engine.goTo(3);
    ASSERT_TRUE(engine.write(2, 1.0));

    const QString copy = folder.file(QStringLiteral("copy.kvr"));
    const QString sorted = folder.file(QStringLiteral("sorted.kvr"));
    const QString one = folder.file(QStringLiteral("one.kvr"));
    ASSERT_TRUE(engine.copyMatching(copy, {}));
    ASSERT_TRUE(engine.sortTo(sorted, {QStringLiteral("用户欠费")}));
    // Record 3 is "c", the one record the new table will hold.
    engine.goTo(3);
    ASSERT_TRUE(engine.replaceWithCurrentRecord(one, folder.file(QStringLiteral("work.kvr"))));

    ASSERT_TRUE(engine.open(copy, QStringLiteral("copy")));
    EXPECT_EQ(records(), names({"a", "b", "c", "e"}));
    ASSERT_TRUE(engine.open(sorted, QStringLiteral("sorted")));
    EXPECT_EQ(records(), names({"a", "e", "b", "c"})); // 0, 0, 1, 1: ties keep stored order
    ASSERT_TRUE(engine.open(one, QStringLiteral("one")));
    EXPECT_EQ(records(), names({"c"}));

    // appending all of the reordered table, into a table with an order key and into one without
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("one")));
    // This insert gives the one-record table its own changed order, while the table "copy" never
    // gets an insert.
    ASSERT_TRUE(insert(1, QStringLiteral("z")));
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("t")));
    EXPECT_EQ(records(), names({"z", "c", "a", "b", "c", "e"}));
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("copy")));
    ASSERT_TRUE(engine.appendAllFrom(QStringLiteral("t")));
    EXPECT_EQ(records(), names({"a", "b", "c", "e", "a", "b", "c", "e"}));
    engine.close(QStringLiteral("t"));
    engine.close(QStringLiteral("one"));
    ASSERT_TRUE(engine.open(one, QStringLiteral("one")));
    EXPECT_EQ(records(), names({"z", "c", "a", "b", "c", "e"}));

    ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
    // "d" was merely marked, so it is still listed here, though the copies and appends above left
    // it out; pack() then removes it.
    EXPECT_EQ(records(), names({"a", "b", "c", "d", "e"}));
    ASSERT_TRUE(engine.pack());
    EXPECT_EQ(records(), names({"a", "b", "c", "e"}));
    reopen();
    EXPECT_EQ(records(), names({"a", "b", "c", "e"}));
}

TEST_F(StoredOrderTest, TableWithoutOrderKeyGetsItAtItsFirstInsert) {
    appendNamed({"a", "b", "c"});
    engine.closeAll();
    const OrderColumn before = orderColumnOf(path);
    EXPECT_EQ(before.format, QStringLiteral("1"));
    EXPECT_FALSE(before.present);

    openTable();
    EXPECT_EQ(records(), names({"a", "b", "c"}));
    ASSERT_TRUE(insert(2, QStringLiteral("新")));
    engine.closeAll();
    const OrderColumn after = orderColumnOf(path);
    // The first insert both adds the column and raises the format; opening and reading the table
    // before it are not what changes the file.
    EXPECT_EQ(after.format, QStringLiteral("2"));
    EXPECT_TRUE(after.present);
    // Three nulls among four records mean that the inserted one alone has a key.
    EXPECT_EQ(after.nullKeys, 3); // the old records keep their row-id order without a write

    openTable();
    EXPECT_EQ(records(), names({"a", "新", "b", "c"}));
}

TEST_F(StoredOrderTest, FailedOrRolledBackInsertsChangeNothing) {
    appendNamed({"a", "b"});
    engine.closeAll();
    // Taken while the table is closed, to be compared with the folder after it is closed again.
    const auto untouched = test::folderSnapshot(folder.path());
    openTable();
    engine.goTo(2);

    // refused values: a number beyond its field, a field that does not exist
    EXPECT_FALSE(engine.insertBefore(1, {{1, QStringLiteral("x")}, {4, 70000}}));
    EXPECT_FALSE(engine.insertBefore(1, {{1, QStringLiteral("x")}, {99, 1}}));
    // the key's column, the record and its memo undone together
    ASSERT_TRUE(engine.beginStep());
    ASSERT_TRUE(insert(1, QStringLiteral("x")));
    engine.rollbackStep();
    // The insert had made record 1 current; the rollback must also bring back the position set
    // before.
    EXPECT_EQ(engine.recordNumber(), 2);
    EXPECT_EQ(records(), names({"a", "b"}));
    engine.closeAll();
    EXPECT_EQ(test::folderSnapshot(folder.path()), untouched);

    // keys used up at place 2, then a renumbering insert rolled back
    openTable();
    // Each insert goes in front of the one before, giving a, k23, k22 and so on down to k0, then
    // b.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(insert(2, QStringLiteral("k%1").arg(i)));
    const QStringList crowded = records();
    ASSERT_TRUE(engine.beginStep());
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(insert(3, QStringLiteral("x%1").arg(i)));
    engine.rollbackStep();
    EXPECT_EQ(records(), crowded);
    reopen();
    EXPECT_EQ(records(), crowded);
}

TEST_F(StoredOrderTest, CrashInsideTheFirstInsertLeavesTheTableAsBefore) {
    appendNamed({"a", "b", "c"});
    engine.closeAll();

    // the column added and the keys renumbered before the crash
    const QString filler(20, QChar(u'x'));
    // Takes the engine as a parameter because it runs on the one that crashes, not on the
    // fixture's, which is closed. It stops at the first refused insert and reports it.
    const auto insertThirty = [&](TableEngine& crashing) {
        bool ok = true;
        for (int i = 0; ok && i < 30; ++i)
            ok = crashing.insertBefore(2, {{1, filler}, {6, filler}});
        return ok;
    };
    ASSERT_EQ(test::crashInsideAStep(path, filler, insertThirty), 0);
    // Without journals there would be nothing to recover, and the checks below would pass without
    // testing recovery.
    ASSERT_FALSE(test::journalsIn(folder.path()).isEmpty()); // the crash left its journals

    openTable();
    EXPECT_EQ(records(), names({"a", "b", "c"}));
    engine.closeAll();
    // The added column must be undone as well, not just the inserted records.
    EXPECT_FALSE(orderColumnOf(path).present);
}

} // namespace
} // namespace vt
