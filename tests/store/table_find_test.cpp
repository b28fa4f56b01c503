/*
 * Looks records up by field value in a table that holds repeated, unset and empty names, a marked
 * record and one inserted at the front. The expected numbers are positions in stored order,
 * counted after the insert. Once the engine is closed, a separate SQLite connection lists the
 * indexes in the file, showing that the searches left one for each field searched.
 */
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt {
namespace {

using test::sampleFields;

// The indexes the table file holds.
QStringList indexesOf(const QString& kvrPath) {
    // Opened read-only, so a wrong path is not created by looking at it; it just gives an empty
    // list. SQLite hands out a handle even when opening fails, hence the close on both paths.
    QStringList found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(kvrPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                found << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

TEST(TableFind, FindsTheLiveRecordsHoldingAValueThroughAnIndexItKeeps) {
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.kvr"));
    ASSERT_TRUE(TableEngine::create(path, sampleFields()));
    TableEngine engine;
    ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
    // 1 甲, 2 乙, 3 (unset), 4 甲 (marked deleted), 5 "", 6 甲, 7 甲乙; 8 甲 inserted first.
    for (const QVariant& name : {QVariant(QStringLiteral("甲")), QVariant(QStringLiteral("乙")),
                                 QVariant(), QVariant(QStringLiteral("甲")), QVariant(QString()),
                                 QVariant(QStringLiteral("甲")), QVariant(QStringLiteral("甲乙"))})
        ASSERT_TRUE(name.isValid() ? engine.append({{1, name}, {2, 1.5}}) : engine.appendBlank());
    // The insert after this moves every record up by one. 甲 then stands at 1, 2 and 7, with the
    // marked one at 5, 乙 at 3, the unset name at 4 and the empty one at 6.
    engine.goTo(4);
    ASSERT_TRUE(engine.markDeleted());
    ASSERT_TRUE(engine.insertBefore(1, {{1, QStringLiteral("甲")}}));
    engine.goTo(3);

    struct Case {
        int field;
        QVariant value;
        int limit;
        QList<int> found;
    };
    // Field 2 is 1.5 except in the inserted record and the blank one, now 1 and 4. These read as
    // 0.0 and are found under that value.
    const Case cases[] = {
        {1, QStringLiteral("甲"), 10, {1, 2, 7}},
        {1, QStringLiteral("甲"), 2, {}}, // any two of them
        {1, QStringLiteral("乙"), 10, {3}},
        {1, QString(), 10, {4, 6}}, // unset and empty alike
        {1, QStringLiteral("丙"), 10, {}},
        {1, QStringLiteral("甲") + QString(30, u'乙'), 10, {}}, // cut to its width: 甲 + 9 乙
        {2, 1.5, 10, {2, 3, 6, 7, 8}},
        {2, 0.0, 10, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + std::to_string(c.limit));
        const std::optional<QList<int>> found = engine.findEqual(c.field, c.value, c.limit);
        ASSERT_TRUE(found);
        // The limit cuts the search short without promising which matches come back, so only their
        // number and membership are checked.
        if (c.limit == 2) {
            EXPECT_EQ(found->size(), 2);
            for (int record : *found)
                EXPECT_TRUE(record == 1 || record == 2 || record == 7) << record;
        } else {
            EXPECT_EQ(*found, c.found);
        }
        EXPECT_EQ(engine.recordNumber(), 3); // the current record stays
    }
    EXPECT_FALSE(engine.findEqual(6, QStringLiteral("甲"), 10)); // a memo
    // A refused search gives no value at all, unlike one that finds nothing and gives an empty
    // list.
    EXPECT_FALSE(engine.findEqual(1, QStringLiteral("甲"), 0));
    engine.closeAll();
    EXPECT_EQ(indexesOf(path),
              QStringList({QStringLiteral("vt_find_c1"), QStringLiteral("vt_find_c2")}));
}

} // namespace
} // namespace vt
