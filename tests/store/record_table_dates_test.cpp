/*
 * Checks that readDate gives the day of a date-time field and agrees with the general read where
 * no date is stored. One table with two records is walked from the first record to past its end.
 */
#include <gtest/gtest.h>

#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <QDateTime>

namespace vt::test {
namespace {

TEST(RecordTableDates, ReadDateGivesTheStoredDay) {
    TempFolder folder;
    TableEngine engine;
    const QString path = folder.file(QStringLiteral("t.kvr"));
    ASSERT_TRUE(TableEngine::create(path, {{QStringLiteral("d"), FieldType::DateTime},
                                           {QStringLiteral("n"), FieldType::Double}}));
    ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
    // One second before midnight, so any shift forward in time would show as the next day.
    ASSERT_TRUE(engine.append({{1, QDateTime(QDate(2008, 11, 3), QTime(23, 59, 59))}}));
    ASSERT_TRUE(engine.append({{2, 1.0}}));
    engine.first();
    EXPECT_EQ(engine.readDate(1), QDate(2008, 11, 3));
    EXPECT_EQ(engine.readDate(2), QDate()); // not a date-time field
    engine.skip();
    EXPECT_EQ(engine.readDate(1), engine.read(1).toDateTime().date()); // unset: day zero
    engine.skip();
    EXPECT_EQ(engine.readDate(1), engine.read(1).toDateTime().date()); // past the end
}

} // namespace
} // namespace vt::test
