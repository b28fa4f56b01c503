/*
 * Tests how a list becomes a printable table: three header rows, the records, a totals row and a
 * reviewer line, then its division into pages. The constructor measures the columns and from their
 * sum chooses orientation and margins, writing them into the caller's settings, so the tests look
 * at both those settings and the table's own copy. Pages are given as ranges of table rows and
 * columns, and a page's sheet puts the header rows in front of its range. Lengths are in tenths of
 * a millimetre, A4 being 2970 long.
 */
#include "reports/print_table.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

const QString kDate = QStringLiteral("2008年9月8日");

// A list of customers as the table browser shows it: `records` customers, then its totals row.
std::shared_ptr<MemorySheetSource> customerList(int records) {
    // One row more than the records, for the totals. Customer numbers are padded to five digits
    // after the prefix, so r = 1 gives 0100001. Every record has 100 in column 4, so that sum is
    // 100 × records.
    auto list = std::make_shared<MemorySheetSource>(
        records + 1, QStringList{QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                                 QStringLiteral("用户欠费"), QStringLiteral("本次表数")});
    double total = 0;
    for (int r = 1; r <= records; ++r) {
        list->setText(r, 1, QStringLiteral("01%1").arg(r, 5, 10, QChar(u'0')));
        list->setText(r, 2, QStringLiteral("张三丰%1").arg(r));
        list->setText(r, 3, QString::number(r));
        list->setText(r, 4, QStringLiteral("100"));
        total += r;
    }
    list->setText(records + 1, 2, QStringLiteral("合     计"));
    list->setText(records + 1, 3, QString::number(total));
    list->setText(records + 1, 4, QString::number(100 * records));
    return list;
}

// A list of one totals row whose headings are `lengths` ASCII characters long: each heading
// alone sets its column's width (45 × L / 2, and 56 % and 36 more).
std::shared_ptr<MemorySheetSource> headingsList(const QList<int>& lengths) {
    // The single row is the list's own totals row, so the printed table has no data rows and its
    // rows 4 and 5 are the totals and the reviewer line. At least four headings are needed,
    // because cells 3 and 4 are filled.
    QStringList headings;
    for (int length : lengths)
        headings << QString(length, QChar(u'h'));
    auto list = std::make_shared<MemorySheetSource>(1, headings);
    list->setText(1, 3, QStringLiteral("1"));
    list->setText(1, 4, QStringLiteral("1"));
    return list;
}

TEST(PrintTable, LaysOutTitleOfficeHeadingsDataTotalsAndReviewer) {
    PrintSettings setup;
    // Three header rows and three records put the totals at row 7 and the reviewer line at row 8.
    const PrintTable table(customerList(3), kDate, setup);
    ASSERT_EQ(table.columns(), 4);
    EXPECT_EQ(table.totalsRow(), 7);
    EXPECT_EQ(table.rows(), 8);

    const SheetCell title = table.cell(1, 1);
    EXPECT_EQ(title.text, QStringLiteral("Meretonxx供气公司报表"));
    EXPECT_EQ(title.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(title.fontSize, 80);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(table.rowHeight(1), 150);
    EXPECT_EQ(table.cell(2, 1).text, QStringLiteral("制表：财务室"));
    EXPECT_EQ(table.cell(2, 3).text, QStringLiteral("日期：2008年9月8日"));
    EXPECT_EQ(table.cell(2, 3).alignment, int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(table.cell(3, 2).text, QStringLiteral("用户名称"));
    EXPECT_EQ(table.cell(3, 2).fontSize, 45);
    EXPECT_EQ(table.rowHeight(3), 80);
    EXPECT_EQ(table.cell(4, 2).text, QStringLiteral("张三丰1"));
    EXPECT_EQ(table.cell(6, 3).text, QStringLiteral("3"));
    // The list's own totals row is not a data row: the print table has "合计" with its sums.
    EXPECT_EQ(table.cell(7, 2).text, QStringLiteral("合计"));
    EXPECT_EQ(table.cell(7, 3).text, QStringLiteral("6"));
    EXPECT_EQ(table.cell(7, 4).text, QStringLiteral("300"));
    EXPECT_EQ(table.cell(7, 1).text, QString());
    EXPECT_EQ(
        table.cell(8, 1).text,
        QStringLiteral("    ") +
            QStringLiteral("                                                  报表审核：    "));
    // Only the headings, data and totals are framed; the title, office and reviewer rows have no
    // borders.
    for (int row = 1; row <= table.rows(); ++row)
        EXPECT_EQ(table.cell(row, 4).borders != 0, row >= 3 && row <= 7) << row;

    // A span is given as row, column, rows and columns. The office row is split into two halves of
    // two columns each, while the title and reviewer rows run across all four.
    const QList<SheetSpan> spans = table.spans();
    EXPECT_TRUE(spans.contains(SheetSpan{1, 1, 1, 4}));
    EXPECT_TRUE(spans.contains(SheetSpan{2, 1, 1, 2}));
    EXPECT_TRUE(spans.contains(SheetSpan{2, 3, 1, 2}));
    EXPECT_TRUE(spans.contains(SheetSpan{8, 1, 1, 4}));
}

TEST(PrintTable, AListWithoutTotalsRowPrintsEveryRecord) {
    // the all-fields list: its last record is a customer, not a totals row
    auto list = customerList(3);
    // The former totals row gets a number and a name but keeps its old sums in columns 3 and 4. It
    // must print as an ordinary record at row 7.
    list->setText(4, 1, QStringLiteral("0100004"));
    list->setText(4, 2, QStringLiteral("最后一户"));
    PrintSettings setup;
    const PrintTable table(list, kDate, setup, PrintTable::ListTotals::None);
    // All four list rows are now records, so the totals move to 3 + 4 + 1 = 8. With no totals
    // record to take sums from, that row has its label and empty amounts.
    EXPECT_EQ(table.totalsRow(), 8);
    EXPECT_EQ(table.cell(7, 2).text, QStringLiteral("最后一户"));
    EXPECT_EQ(table.cell(8, 2).text, QStringLiteral("合计"));
    EXPECT_EQ(table.cell(8, 3).text, QString());
    EXPECT_EQ(table.cell(9, 1).text.trimmed(), QStringLiteral("报表审核："));
}

TEST(PrintTable, ColumnsWidenToTheirWidestCellAndOnlyGrow) {
    PrintSettings setup;
    auto list = std::make_shared<MemorySheetSource>(
        3, QStringList{QStringLiteral("用户名称"), QStringLiteral("a"), QStringLiteral("b"),
                       QStringLiteral("c")});
    // Headings are measured at size 45: eight bytes give 45 × 8 / 2 = 180, and 180 + 100.8 + 36 is
    // cut to 316. Four bytes at the cell size 30 need far less, so the heading decides.
    list->setText(1, 1, QStringLiteral("张三"));                 // narrower than the heading
    list->setText(1, 2, QStringLiteral("欧阳中华人民"));         // 12 bytes at size 30
    list->setText(2, 3, QStringLiteral("0123456789"));           // 10 bytes
    // Row 3 is the list's totals record. Its column 4 is printed and so widens the column: 30 × 20
    // / 2 = 300, then 300 + 168 + 36 = 504. The long text in its column 1 isn't printed and leaves
    // the width at 316.
    list->setText(3, 4, QStringLiteral("12345678901234567890")); // the totals record counts
    list->setText(3, 1, QStringLiteral("a much longer text that is not printed"));
    const PrintTable table(list, kDate, setup);
    // ⌊S × L / 2⌋ = b; the width is ⌊b + 0.56 b + 36⌋.
    EXPECT_EQ(table.columnWidths(), (QList<int>{316, 316, 270, 504}));
    EXPECT_EQ(table.tableWidth(), 316 + 316 + 270 + 504);
}

TEST(PrintTable, OrientationAndMarginsFollowTheTableWidth) {
    struct Case {
        QList<int> lengths;
        int width;
        int orientation;
        int margin;
    };
    // Margins centre the table on the chosen paper: (2100 - 1900) / 2 = 100 upright, (2970 - 2000)
    // / 2 = 485 and (2970 - 1960) / 2 = 505 sideways. Upright paper is taken only below 1960, even
    // though 2000 would still be narrower than the sheet.
    const QList<Case> cases = {
        {{1, 8, 1, 1, 2, 2, 2, 2, 2, 1, 10, 10}, 1900, 0, 100},
        {{1, 8, 1, 1, 1, 1, 1, 1, 1, 8, 10, 11}, 2000, 1, 485},
        // Exactly 1960 stays on the landscape paper it starts with.
        {{1, 3, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7}, 1960, 1, 505},
    };
    for (const Case& c : cases) {
        PrintSettings setup;
        // A value the layout doesn't compute; it has to survive the constructor, which overwrites
        // paper, orientation and margins.
        setup.firstPage = 2;
        const PrintTable table(headingsList(c.lengths), kDate, setup);
        ASSERT_EQ(table.tableWidth(), c.width);
        EXPECT_EQ(setup.paperKind, 2);
        EXPECT_EQ(setup.orientation, c.orientation) << c.width;
        EXPECT_EQ(setup.leftMargin, c.margin) << c.width;
        EXPECT_EQ(setup.rightMargin, c.margin) << c.width;
        EXPECT_EQ(setup.topMargin, 170);
        EXPECT_EQ(setup.bottomMargin, 180);
        EXPECT_EQ(setup.firstPage, 2);
        EXPECT_EQ(table.setup(), setup);
        EXPECT_EQ(table.tableRect(0).left(), c.margin);
        EXPECT_EQ(table.tableRect(0).top(), 170);
    }
}

TEST(PrintTable, PageNumberAtTheBottomCentreOnlyWhenTheTableCannotFitOnePage) {
    struct Case {
        int records;
        int previous;
        int expected;
    };
    // 40 data rows: 59 × 44 + 112 = 2708 fits 2970; 60 rows: 59 × 64 + 112 = 3888 does not.
    for (const Case& c : {Case{40, 0, 0}, Case{40, 3, 3}, Case{60, 0, 5}, Case{60, 1, 5}}) {
        // A table that fits keeps the position it was given, 0 or 3. One that doesn't is set to 5,
        // bottom centre, even when the caller had chosen 1.
        PrintSettings setup;
        setup.pageNumberPosition = c.previous;
        const PrintTable table(customerList(c.records), kDate, setup);
        // The height sums hold for upright paper only, so a change of orientation has to stop the
        // test first.
        ASSERT_EQ(setup.orientation, 0);
        EXPECT_EQ(setup.pageNumberPosition, c.expected) << c.records << " " << c.previous;
    }
}

TEST(PrintTable, LongListsRepeatTheHeaderRowsAndEndWithTotalsAndReviewer) {
    PrintSettings setup;
    // Portrait A4: 2970 − 170 − 180 − (150 + 59 + 80) leaves 39 rows of 59 under the headers.
    const PrintTable table(customerList(100), kDate, setup);
    // The room left is 2331, and 2331 / 59 is 39 whole rows. The 100 records with totals and
    // reviewer line make 102 rows, split into 39, 39 and 24.
    ASSERT_EQ(table.pageCount(), 3);
    EXPECT_EQ(table.page(0), (PrintTable::Page{4, 42, 1, 4}));
    EXPECT_EQ(table.page(1), (PrintTable::Page{43, 81, 1, 4}));
    EXPECT_EQ(table.page(2), (PrintTable::Page{82, 105, 1, 4}));
    EXPECT_EQ(table.totalsRow(), 104);

    const Sheet second = table.pageSheet(1);
    ASSERT_EQ(second.rows(), 3 + 39);
    EXPECT_EQ(second.headerRows, 3);
    EXPECT_EQ(second.text(1, 1), QStringLiteral("Meretonxx供气公司报表"));
    EXPECT_EQ(second.text(2, 1), QStringLiteral("制表：财务室"));
    EXPECT_EQ(second.text(3, 3), QStringLiteral("用户欠费"));
    // Sheet row 4 is the first after the repeated headers. Page 1 starts at table row 43, which is
    // record 43 - 3 = 40.
    EXPECT_EQ(second.text(4, 2), QStringLiteral("张三丰40"));
    EXPECT_EQ(second.rowHeights.first(), 150);
    EXPECT_EQ(second.columnWidths, table.columnWidths());
    EXPECT_TRUE(second.spanAt(1, 4).has_value());

    const Sheet last = table.pageSheet(2);
    ASSERT_EQ(last.rows(), 3 + 24);
    // Totals row 104 is the 23rd of the rows 82 to 105, so it lands at 3 + 23 on the sheet, with
    // the reviewer line right after it.
    EXPECT_EQ(last.text(3 + 23, 2), QStringLiteral("合计"));
    EXPECT_EQ(last.text(3 + 23, 3), QStringLiteral("5050"));
    EXPECT_TRUE(last.text(3 + 24, 1).contains(QStringLiteral("报表审核：")));
    EXPECT_EQ(last.spanAt(3 + 24, 3), (SheetSpan{3 + 24, 1, 1, 4}));
}

TEST(PrintTable, TheReviewerLineIsNotLeftAloneOnTheLastPage) {
    PrintSettings setup;
    // 38 data rows, the totals row and the reviewer row: 40 rows where a page holds 39.
    const PrintTable table(customerList(38), kDate, setup);
    // Filling the first page would leave only the reviewer line, row 43, for the second. The break
    // therefore moves up one row, and the totals at row 42 go over with it.
    ASSERT_EQ(table.pageCount(), 2);
    EXPECT_EQ(table.page(0), (PrintTable::Page{4, 41, 1, 4}));
    EXPECT_EQ(table.page(1), (PrintTable::Page{42, 43, 1, 4}));
    EXPECT_EQ(table.pageSheet(1).text(4, 2), QStringLiteral("合计"));
}

TEST(PrintTable, ColumnsWiderThanThePaperGoAcrossPagesBeforeDown) {
    PrintSettings setup;
    // Eight columns, together far wider than landscape A4 (2970).
    QList<int> lengths(8, 30);
    lengths[5] = 200; // one column wider than the paper
    auto list = headingsList(lengths);
    const PrintTable table(list, kDate, setup);
    EXPECT_EQ(setup.orientation, 1);
    EXPECT_EQ(setup.leftMargin, 0);
    EXPECT_EQ(setup.rightMargin, 0);
    // 30 characters: 1089 wide, two to a band; the wide column alone, cut to the paper.
    ASSERT_EQ(table.columnWidths().at(0), 1089);
    ASSERT_EQ(table.pageCount(), 5);
    EXPECT_EQ(table.page(0), (PrintTable::Page{4, 5, 1, 2}));
    EXPECT_EQ(table.page(1), (PrintTable::Page{4, 5, 3, 4}));
    // Column 5 stands alone because the wide column 6 can't join it; column 6 in turn fills a band
    // of its own.
    EXPECT_EQ(table.page(2), (PrintTable::Page{4, 5, 5, 5}));
    EXPECT_EQ(table.page(3), (PrintTable::Page{4, 5, 6, 6}));
    EXPECT_EQ(table.page(4), (PrintTable::Page{4, 5, 7, 8}));
    // Every band has the title, centred over the band, and the rows cut to it.
    const Sheet band = table.pageSheet(1);
    ASSERT_EQ(band.columns(), 2);
    EXPECT_EQ(band.text(1, 1), QStringLiteral("Meretonxx供气公司报表"));
    // Spans are cut to the band and renumbered from its first column, so the title's eight-column
    // span becomes one of two.
    EXPECT_EQ(band.spanAt(1, 2), (SheetSpan{1, 1, 1, 2}));
    EXPECT_EQ(band.text(3, 1), QString(30, QChar(u'h')));
    // The office line's halves are cut to the bands: columns 3 and 4 lie in the first half,
    // column 5 in the second.
    EXPECT_EQ(band.text(2, 1), QStringLiteral("制表：财务室"));
    EXPECT_EQ(table.pageSheet(2).text(2, 1), QStringLiteral("日期：") + kDate);
    EXPECT_EQ(band.text(4, 2), QStringLiteral("1"));
    EXPECT_EQ(table.pageSheet(3).columnWidths, QList<int>{2970});
    EXPECT_EQ(table.tableRect(1).width(), 2 * 1089);
    // Each band is centred by its own width, here (2970 - 2178) / 2 = 396, although the stored
    // margins are 0.
    EXPECT_EQ(table.tableRect(1).left(), (2970 - 2 * 1089) / 2);
}

TEST(PrintTable, PageNumberPositions) {
    PrintSettings setup;
    PrintTable table(customerList(3), kDate, setup);
    ASSERT_EQ(setup.pageNumberPosition, 0);
    EXPECT_TRUE(table.pageNumberRect(0).isEmpty());
    const QRect body = table.tableRect(0);
    const int pageHeight = table.pageSize().height();
    struct Case {
        int position;
        int top;
        int alignment;
    };
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int centre = int(Qt::AlignCenter);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    // Positions 1 to 3 lie at the top edge and 4 to 6 in the strip of the bottom margin, 180 high;
    // within each group the order is left, centre, right. The rectangle follows the table's left
    // edge and width, not the paper's.
    for (const Case& c :
         {Case{1, 0, left}, Case{2, 0, centre}, Case{3, 0, right}, Case{4, pageHeight - 180, left},
          Case{5, pageHeight - 180, centre}, Case{6, pageHeight - 180, right}}) {
        table.setPageNumberPosition(c.position);
        EXPECT_EQ(table.setup().pageNumberPosition, c.position);
        const QRect r = table.pageNumberRect(0);
        EXPECT_EQ(r.top(), c.top) << c.position;
        EXPECT_EQ(r.left(), body.left());
        EXPECT_EQ(r.width(), body.width());
        EXPECT_EQ(table.pageNumberAlignment(), c.alignment) << c.position;
    }
    // A position beyond the last one is brought back to 6.
    table.setPageNumberPosition(9);
    EXPECT_EQ(table.setup().pageNumberPosition, 6);
}

TEST(PrintTable, TitleFontAndSizeChangeOnlyTheTitle) {
    PrintSettings setup;
    PrintTable table(customerList(3), kDate, setup);
    // The title is changed after construction, so the page sheet asked for at the end must show
    // the new values and not those from the first layout.
    table.setTitleFont(QStringLiteral("黑体"));
    table.setTitleSize(55);
    EXPECT_EQ(table.cell(1, 1).fontName, QStringLiteral("黑体"));
    EXPECT_EQ(table.cell(1, 1).fontSize, 55);
    EXPECT_EQ(table.cell(3, 1).fontSize, 45);
    EXPECT_EQ(table.cell(4, 1).fontSize, PrintTable::kCellFontSize);
    EXPECT_TRUE(table.cell(4, 1).fontName.isEmpty());
    EXPECT_EQ(table.pageSheet(0).cell(1, 1).fontSize, 55);
}

TEST(PrintTable, AnEmptyListStillHasHeadingsTotalsAndReviewer) {
    PrintSettings setup;
    // There isn't even a totals record to leave out. The totals follow the three header rows at
    // row 4 without sums, and the reviewer line makes five rows on the single page.
    auto list = std::make_shared<MemorySheetSource>(
        0, QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const PrintTable table(list, kDate, setup);
    EXPECT_EQ(table.totalsRow(), 4);
    EXPECT_EQ(table.cell(3, 2).text, QStringLiteral("b"));
    EXPECT_EQ(table.cell(4, 2).text, QStringLiteral("合计"));
    EXPECT_EQ(table.cell(4, 3).text, QString());
    ASSERT_EQ(table.pageCount(), 1);
    EXPECT_EQ(table.pageSheet(0).rows(), 5);
}

} // namespace
} // namespace vt::test
