/*
 * Checks the bill sheet in three stages: the bare layout of billSheetLayout, the sheet that
 * feePreviewSheet fills from a ledger record, the session and a date, and that sheet once
 * blankPreviewValues has emptied it for a search. Rows and columns count from 1. Tests that need a
 * ledger make their own LedgerFolder, so none depends on the data of another.
 */
#include "billing/bill_sheet.h"
#include "billing/billing_test_support.h"

namespace vt::test {
namespace {

TEST(BillSheet, LayoutOfPreviewAndReceipt) {
    const Sheet sheet = billSheetLayout();
    ASSERT_EQ(sheet.rows(), 12);
    ASSERT_EQ(sheet.columns(), 7);
    EXPECT_EQ(sheet.columnWidths, QList<int>(7, 280));
    EXPECT_EQ(sheet.rowHeights, (QList<int>{80, 65, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70}));
    // Each span is row, column, rows covered and columns covered: {2, 5, 1, 3} joins columns 5 to
    // 7 of row 2. The lists are compared in order, so spans added in another sequence fail too.
    EXPECT_EQ(sheet.spans, (QList<SheetSpan>{{1, 2, 1, 5},
                                             {2, 5, 1, 3},
                                             {12, 5, 1, 3},
                                             {11, 1, 1, 5},
                                             {4, 2, 1, 2},
                                             {4, 5, 1, 3},
                                             {3, 2, 1, 4}}));
    EXPECT_EQ(sheet.cell(1, 2).textColour, 128);
    EXPECT_EQ(sheet.cell(1, 2).fontSize, 60);
    EXPECT_TRUE(sheet.cell(1, 2).bold);
    EXPECT_EQ(sheet.cell(2, 3).borders, BorderBottom);
    EXPECT_EQ(sheet.cell(7, 4).borders, BorderBox);
    EXPECT_EQ(sheet.cell(1, 1).borders, 0);
    EXPECT_EQ(sheet.cell(12, 5).borders, 0);
}

TEST(BillSheet, PreviewOfTheCurrentRecord) {
    LedgerFolder folder;
    // The readings 50 and 78 give 28 units. The share 0.7 puts 19.6 of them in row 7 at 2.1, which
    // makes 41.16, and the other 8.4 in row 8 at 3.0, which makes 25.2; the shares show as 70 and
    // 30.
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"),
                       {{ledger::用户欠费, 70.0},
                        {ledger::上欠, 0.0},
                        {ledger::上次表数, 50.0},
                        {ledger::本次表数, 78.0},
                        {ledger::营占比, 0.7},
                        {ledger::生价, 2.1},
                        {ledger::营价, 3.0},
                        {ledger::费起月, at(2008, 9, 1)},
                        {ledger::本次日, at(2008, 10, 1)},
                        {ledger::用户地址, QStringLiteral("东村")}});
    // The preview takes the late fee from the session, so it is set before the sheet is built; 135
    // fen show as 1.35 in cell (10, 5).
    folder.session.currentLateFee = Fen::fromFen(135);
    folder.goTo(0);
    const Sheet p =
        feePreviewSheet(folder.session, folder.ledgerRecord(1), QDate(2008, 11, 3), 255);
    const CellText cells[] = {
        {1, 2, u"Meretonxx供气公司气费预览"},
        {2, 5, u"  单位:元 方  №: 00000000"},
        {3, 6, u"气费月份 08.9.1 - 08.10.1"},
        {5, 6, u""},
        {5, 7, u""},
        {6, 6, u"上期结存"},
        {6, 7, u"0"},
        {7, 2, u"19.6"},
        {7, 3, u"70"},
        {7, 4, u"2.1"},
        {7, 5, u"41.16"},
        {7, 7, u"70"},
        {8, 2, u"8.4"},
        {8, 3, u"30"},
        {8, 5, u"25.2"},
        {8, 7, u""},
        {9, 6, u"本期结欠"},
        {9, 7, u"70"},
        {10, 5, u"1.35"},
        {11, 1, u"实收金额(大写)"},
        {12, 5, u"2008年11月3日"},
    };
    expectCells(p, cells);
    // The colour passed to feePreviewSheet reaches value cells such as (5, 2), while the title
    // keeps the 128 of the layout.
    EXPECT_EQ(p.cell(5, 2).textColour, 255);
    EXPECT_EQ(p.cell(1, 2).textColour, 128);
    EXPECT_TRUE(p.cell(3, 2).editable);
    EXPECT_FALSE(p.cell(3, 3).editable);
}

TEST(BillSheet, ZeroBalancesShowAsCredit) {
    LedgerFolder folder;
    folder.addCustomer(QStringLiteral("李四"), QStringLiteral("8"));
    const Sheet p = feePreviewSheet(folder.session, folder.ledgerRecord(1), QDate(2008, 11, 3), 0);
    EXPECT_EQ(p.text(6, 6), QStringLiteral("上期结存"));
    EXPECT_EQ(p.text(6, 7), QStringLiteral("0"));
    // Zero takes the credit wording, where the 70 owed in the preview test gives 本期结欠.
    EXPECT_EQ(p.text(9, 6), QStringLiteral("本期结存"));
    EXPECT_EQ(p.text(9, 7), QStringLiteral("0"));
}

TEST(BillSheet, NoRecordShowsLabelsOnlyAndHintsGoBack) {
    LedgerFolder folder;
    Sheet p = feePreviewSheet(folder.session, {}, QDate(2008, 11, 3), 0);
    EXPECT_EQ(p.text(3, 1), QStringLiteral("用户名称"));
    EXPECT_EQ(p.text(9, 1), QStringLiteral("气    损"));
    EXPECT_TRUE(p.text(3, 2).isEmpty());
    EXPECT_TRUE(p.text(7, 7).isEmpty());
    // Both cells are empty so far; without these texts the blanking would have nothing to clear or
    // replace.
    p.setText(7, 7, QStringLiteral("5"));
    p.setText(3, 2, QStringLiteral("张三"));
    blankPreviewValues(p);
    EXPECT_TRUE(p.text(7, 7).isEmpty());
    EXPECT_EQ(p.text(3, 2), kNameSearchHint);
    EXPECT_EQ(p.text(4, 2), kNumberSearchHint);
    EXPECT_EQ(p.cell(4, 2).textColour, kSearchHintColour);
    EXPECT_EQ(p.text(7, 6), QStringLiteral("本次应收"));
}

} // namespace
} // namespace vt::test
