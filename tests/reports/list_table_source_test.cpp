/*
 * Tests a sheet source that shows a table file as a grid: cells are read and edited by row and
 * column, and a totals row can be added. The fixture writes three records through one engine and
 * closes them, then each test opens the source on the same engine and file under its own alias.
 * Results are checked twice where it matters, through the source and again by opening the table
 * directly once the source has let go of it.
 */
#include "reports/list_table_source.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

const QString kAlias = QStringLiteral("qd");

class ListTableSourceTest : public ::testing::Test {
protected:
    // Columns 5 and 6 are left out of the appended records, so they start empty. The filling alias
    // is closed at the end, before a test opens the file through the source. A fatal failure here
    // keeps the test body from running.
    void SetUp() override {
        path = folder.file(QStringLiteral("qd.kvr"));
        ASSERT_TRUE(
            TableEngine::create(path, {{QStringLiteral("用户编号"), FieldType::Text, 10},
                                       {QStringLiteral("用户名称"), FieldType::Text, 20},
                                       {QStringLiteral("用户欠费"), FieldType::Double, 0},
                                       {QStringLiteral("上次数"), FieldType::Text, 12},
                                       {QStringLiteral("上次交费日"), FieldType::DateTime, 0},
                                       {QStringLiteral("备2"), FieldType::Memo, 0}}));
        ASSERT_TRUE(engine.open(path, QStringLiteral("fill")));
        const QList<std::pair<QString, double>> rows = {{QStringLiteral("张三"), 10},
                                                        {QStringLiteral("李四"), 20},
                                                        {QStringLiteral("王五"), 30.5}};
        for (const auto& [name, owing] : rows)
            ASSERT_TRUE(engine.append(
                {{1, QStringLiteral("0101")}, {2, name}, {3, owing}, {4, QStringLiteral("x")}}));
        engine.close(QStringLiteral("fill"));
    }

    // Members are destroyed in reverse order, so the engine goes before the folder that holds its
    // files.
    TempFolder folder;
    TableEngine engine;
    QString path;
};

TEST_F(ListTableSourceTest, TotalsRowSumsColumnsThreeAndFourAndIsTheLastRecord) {
    auto source = ListTableSource::open(engine, path, kAlias);
    ASSERT_TRUE(source);
    // The sum of column 3 is 10 + 20 + 30.5 = 60.5. The row is stored as a real record, which is
    // why the reopened table below counts four.
    ASSERT_TRUE(source->appendTotalsRow());
    EXPECT_EQ(source->rows(), 4);
    EXPECT_EQ(source->text(4, 2), QStringLiteral("合     计"));
    EXPECT_EQ(source->text(4, 3), QStringLiteral("60.5"));
    EXPECT_EQ(source->text(4, 4), QStringLiteral("0")); // text that is no number counts 0
    source->close();
    ASSERT_TRUE(engine.open(path, QStringLiteral("check")));
    EXPECT_EQ(engine.recordCount(), 4);
    engine.goTo(4);
    EXPECT_DOUBLE_EQ(engine.read(3).toDouble(), 60.5);
}

TEST_F(ListTableSourceTest, WidestTextsMeasureTheTextsAsShown) {
    auto source = ListTableSource::open(engine, path, kAlias);
    ASSERT_TRUE(source);
    // The date goes in as eight digits but is shown in its long form, so measuring the stored or
    // typed text would give too small a width.
    ASSERT_TRUE(source->setText(2, 5, QStringLiteral("20081025")));
    ASSERT_TRUE(source->setText(3, 3, QStringLiteral("1234.5")));
    // The quick pass gives what measuring every shown text gives.
    for (const auto& [from, to] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{1, 1}}) {
        // The expected widths are built the slow way, as the greatest byte length per column
        // starting from 0; a column with no text in the range therefore stays 0.
        QList<int> shown(source->columns(), 0);
        for (int row = from; row <= to; ++row)
            for (int c = 1; c <= source->columns(); ++c)
                shown[c - 1] = qMax(shown[c - 1], textBytes(source->text(row, c)));
        EXPECT_EQ(source->widestTexts(from, to), shown) << from << ".." << to;
    }
    // "2008年10月25日": 4 + 2 + 2 + 2 + 2 + 2 bytes; "1234.5"; "张三": 4.
    EXPECT_EQ(source->widestTexts(1, 3), (QList<int>{4, 4, 6, 1, 14, 0}));
}

TEST_F(ListTableSourceTest, EditsWriteThroughAndBadValuesAreRefused) {
    auto source = ListTableSource::open(engine, path, kAlias);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->heading(2), QStringLiteral("用户名称"));
    // The leading number is taken and the unit after it dropped, so the cell reads 7.25.
    EXPECT_TRUE(source->setText(2, 3, QStringLiteral("7.25元")));
    EXPECT_EQ(source->text(2, 3), QStringLiteral("7.25"));
    EXPECT_TRUE(source->setText(1, 5, QStringLiteral("20080908")));
    EXPECT_FALSE(source->text(1, 5).isEmpty());
    // Three kinds of refusal follow: a text that is no date, a memo column, and a row beyond the
    // three that exist.
    EXPECT_FALSE(source->setText(1, 5, QStringLiteral("明天")));
    EXPECT_FALSE(source->setText(1, 6, QStringLiteral("memo")));
    EXPECT_FALSE(source->setText(9, 1, QStringLiteral("no such row")));
    // Destroying the source without an explicit close must still leave the edit in the table,
    // which is then read under another alias.
    source.reset();
    ASSERT_TRUE(engine.open(path, QStringLiteral("check")));
    engine.goTo(2);
    EXPECT_DOUBLE_EQ(engine.read(3).toDouble(), 7.25);
}

TEST_F(ListTableSourceTest, DisplayNamesAndLongListsReadOnDemand) {
    // The names are applied before the source is opened; headings 4 and 6 then differ from the
    // field names given at creation.
    applyListDisplayNames(engine, folder.path());
    ASSERT_TRUE(engine.open(path, QStringLiteral("more")));
    // The thousand appends are grouped into one step, and the table is closed only after the
    // commit.
    ASSERT_TRUE(engine.beginStep());
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(engine.append({{2, QStringLiteral("户%1").arg(i)}, {3, double(i)}}));
    ASSERT_TRUE(engine.commitStep());
    engine.close(QStringLiteral("more"));
    auto source = ListTableSource::open(engine, path, kAlias);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->heading(4), QStringLiteral("上次表数"));
    EXPECT_EQ(source->heading(6), QStringLiteral("备   注"));
    EXPECT_EQ(source->rows(), 1003);
    EXPECT_EQ(source->text(1003, 2), QStringLiteral("户999"));
    // The loop's rows follow the three from the fixture, so row = i + 4 and row 300 holds 300 - 4
    // = 296. The reads jump from the last row back to the first, so they don't rely on going
    // forward.
    EXPECT_EQ(source->text(300, 3), QStringLiteral("296"));
    EXPECT_EQ(source->text(1, 2), QStringLiteral("张三"));
    // Whole rows read straight from the table give what the grid shows, and a stop stops.
    int rowsRead = 0;
    const QString current = engine.currentAlias();
    // The range 0 to 5000 is cut to the rows that exist, 1 to 1003. The callback also calls text()
    // on the same source, so cell reads in the middle of the pass must not disturb it.
    EXPECT_TRUE(source->readRows(0, 5000, [&](int row, const QList<QString>& texts) {
        ++rowsRead;
        for (int c = 1; c <= source->columns(); ++c)
            EXPECT_EQ(texts.at(c - 1), source->text(row, c)) << row << "," << c;
        return true;
    }));
    EXPECT_EQ(rowsRead, 1003);
    EXPECT_EQ(engine.currentAlias(), current);
    QList<int> visited;
    // Row 299 returns true and row 300 returns false, so the row that asks for the stop is still
    // visited and the call reports false.
    EXPECT_FALSE(source->readRows(299, 1003, [&](int row, const QList<QString>&) {
        visited << row;
        return row < 300;
    }));
    EXPECT_EQ(visited, (QList<int>{299, 300}));
    // The alias is taken while the source lives.
    EXPECT_FALSE(ListTableSource::open(engine, path, kAlias));
}

} // namespace
} // namespace vt::test
