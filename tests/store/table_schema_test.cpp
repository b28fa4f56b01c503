/*
 * Tests ownPairFields, which gives the field list of a closed pair if both of its files hold only
 * what the engine itself makes, and nothing otherwise. One test takes pairs through the engine's
 * own changes and expects the unchanged field list. Another adds foreign objects with plain SQL,
 * past the engine, and expects a refusal. Each case of these two gets a folder of its own, so none
 * sees files of another.
 */
#include "store/customer_ledger.h"
#include "store/table_file.h"
#include "store/table_schema.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

// Runs `sql` on the closed pair `kvr`, its .edt attached as "memo".
void runOnPair(const QString& kvr, const QByteArray& sql) {
    store::Connection pair;
    ASSERT_TRUE(pair.open(kvr, false));
    // The statements name their objects as main.… and memo.…, so the companion has to be attached
    // before they run.
    ASSERT_TRUE(store::attachCompanion(pair, store::companionOf(kvr), false));
    ASSERT_TRUE(pair.exec(sql)) << sql.toStdString();
}

bool sameFields(const FieldList& a, const FieldList& b) {
    // The form of std::equal with both ends also returns false for lists of different length, so a
    // missing or added field counts as a difference.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const FieldDef& x, const FieldDef& y) {
                          return x.name == y.name && x.type == y.type && x.width == y.width;
                      });
}

// Every pair the engine itself makes or changes passes, with its own field list.
TEST(TableSchema, PairsTheEngineMakesAreItsOwn) {
    // Each change gets only the path and opens an engine of its own. That engine is gone when the
    // change returns, which matters because ownPairFields refuses a pair that is open.
    const struct {
        const char* name;
        std::function<void(const QString& kvr)> change;
    } cases[] = {
        {"new", [](const QString&) {}},
        {"with records and memos",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
             ASSERT_TRUE(engine.append({{1, QStringLiteral("甲")}}));
             ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("记录")}));
         }},
        {"with an order key (format 2), packed",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
             ASSERT_TRUE(engine.append({{1, QStringLiteral("乙")}}));
             ASSERT_TRUE(engine.insertBefore(1, {{1, QStringLiteral("甲")}}));
             ASSERT_TRUE(engine.markDeleted());
             ASSERT_TRUE(engine.pack());
         }},
        {"with identities and a search index, then an order key",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
             ASSERT_TRUE(engine.append({{1, QStringLiteral("乙")}}));
             ASSERT_NE(engine.giveIdentity(), 0);
             ASSERT_TRUE(engine.findEqual(1, QStringLiteral("乙"), 2));
             // Here the order key comes after the identity and the index; the next case adds the
             // key first and the identity after it. Both sequences must be accepted.
             ASSERT_TRUE(engine.insertBefore(1, {{1, QStringLiteral("甲")}}));
         }},
        {"with an order key, then identities",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
             ASSERT_TRUE(engine.append({{1, QStringLiteral("乙")}}));
             ASSERT_TRUE(engine.insertBefore(1, {{1, QStringLiteral("甲")}}));
             ASSERT_NE(engine.giveIdentity(), 0);
         }},
        {"sorted copy",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
             ASSERT_TRUE(engine.append({{1, QStringLiteral("乙")}}));
             const QString sorted = kvr + QStringLiteral(".sorted.kvr");
             ASSERT_TRUE(engine.sortTo(sorted, {QStringLiteral("用户名称")}));
             // replacePair refuses an open pair, so the table is closed before its sorted copy
             // takes its place. The check after the change then looks at the copy under the old
             // path.
             engine.closeAll();
             ASSERT_TRUE(TableEngine::replacePair(kvr, sorted));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString kvr = folder.file(QStringLiteral("t.kvr"));
        ASSERT_TRUE(TableEngine::create(kvr, sampleFields()));
        c.change(kvr);
        const std::optional<FieldList> fields = ownPairFields(kvr);
        ASSERT_TRUE(fields);
        EXPECT_TRUE(sameFields(*fields, sampleFields()));
    }
}

// Anything in either file that the engine never makes, and so never checks or expects, is
// refused: it would run with, or ride along with, every later change of the table.
TEST(TableSchema, AnyObjectOfAnyoneElsesIsRefused) {
    // Some cases differ from the engine's own tables in one detail only. The index vt_find_c1 has
    // a known name but covers c2, the retyped c7 keeps its name but becomes TEXT, and the ord
    // column comes without the format that goes with it. Names alone are therefore not enough to
    // pass, and the memo file is held to the same rule as the main one.
    const std::pair<const char*, const char*> cases[] = {
        {"trigger", "CREATE TRIGGER main.zero AFTER UPDATE ON records BEGIN "
                    "UPDATE records SET c2 = 0 WHERE rid <> new.rid; END"},
        {"view", "CREATE VIEW main.names AS SELECT c1 FROM records"},
        {"index", "CREATE INDEX main.byName ON records(c1)"},
        {"index under a search index's name", "CREATE INDEX main.vt_find_c1 ON records(c2)"},
        {"table", "CREATE TABLE main.extra(x)"},
        {"column", "ALTER TABLE main.records ADD COLUMN extra TEXT"},
        {"column retyped", "ALTER TABLE main.records DROP COLUMN c7; "
                           "ALTER TABLE main.records ADD COLUMN c7 TEXT"},
        {"order key column without format 2", "ALTER TABLE main.records ADD COLUMN ord INTEGER"},
        {"trigger in the memo file", "CREATE TRIGGER memo.wipe AFTER INSERT ON memos BEGIN "
                                     "DELETE FROM memos WHERE rid <> new.rid; END"},
        {"index in the memo file", "CREATE INDEX memo.byBody ON memos(body)"},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const QString kvr = folder.file(QStringLiteral("t.kvr"));
        ASSERT_TRUE(TableEngine::create(kvr, sampleFields()));
        runOnPair(kvr, sql);
        // Taken after the foreign statement and before the check, so it proves that the refusal
        // itself writes nothing and leaves no journal behind.
        const QMap<QString, QByteArray> before = folderSnapshot(folder.path());
        EXPECT_FALSE(ownPairFields(kvr));
        EXPECT_EQ(folderSnapshot(folder.path()), before);
    }
}

TEST(TableSchema, NoTableOrAnOpenOneIsNotLookedAt) {
    TempFolder folder;
    const QString kvr = folder.file(QStringLiteral("t.kvr"));
    EXPECT_FALSE(ownPairFields(kvr)); // missing
    ASSERT_TRUE(TableEngine::create(kvr, sampleFields()));
    TableEngine engine;
    ASSERT_TRUE(engine.open(kvr, QStringLiteral("t")));
    EXPECT_FALSE(ownPairFields(kvr));
    engine.closeAll();
    // The same pair passes once it is closed, so being open was the only reason for the refusal
    // above.
    EXPECT_TRUE(ownPairFields(kvr));
}

} // namespace
} // namespace vt::test
