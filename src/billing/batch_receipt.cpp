/*
 * Builds a batch receipt by taking the shared bill layout, swapping its merges and title cell,
 * letting putBillTexts fill the common texts, and then overwriting the cells that differ.
 */
#include "billing/batch_receipt.h"

#include "platform/dates.h"
#include "platform/money_numerals.h"

namespace vt {

namespace {

constexpr int kTitleColour = 128;

} // namespace

Sheet batchReceiptSheet(const BatchReceiptValues& values) {
    Sheet sheet = billSheetLayout();
    // The batch receipt's own merges and title cell.
    sheet.spans.clear();
    sheet.merge(1, 1, 1, 7);
    sheet.merge(2, 1, 1, 7);
    sheet.merge(11, 1, 1, 5);
    sheet.merge(12, 1, 1, 7);
    sheet.merge(4, 2, 1, 2);
    sheet.merge(4, 5, 1, 3);
    sheet.merge(3, 2, 1, 4);
    // The layout styles (1, 2) as its title; here that cell lies under the merge from (1, 1), so
    // its styling is dropped.
    sheet.cell(1, 2) = SheetCell{};
    SheetCell& title = sheet.cell(1, 1);
    title.textColour = kTitleColour;
    title.fontSize = 46;
    title.bold = false;

    sheet.setText(1, 1,
                  QStringLiteral("        Meretonxx供气公司气费收据") +
                      (values.copy ? kCopyMark : QString()));
    sheet.setText(2, 1, QString(40, u' ') + QStringLiteral("单位:元 方   №:"));
    // Has to come before the writes below: it fills (3, 6), (5, 6) and (5, 7), which this receipt
    // replaces or blanks.
    putBillTexts(sheet, values.record, values.arrearsBefore);
    sheet.setText(3, 6,
                  QStringLiteral("抄表日期 ") +
                      billingPeriodDates(values.record.periodStart, values.record.latestDate));
    sheet.setText(5, 6, QString());
    sheet.setText(5, 7, QString());
    sheet.setText(7, 7, (values.balanceBefore - values.arrearsBefore).text());
    sheet.setText(8, 7, values.paid.text());
    sheet.setText(9, 6, QStringLiteral("本期结存"));
    // Keeps its sign under the fixed label: 23.45 owed and 23 paid gives -0.45, the fraction still
    // owed.
    sheet.setText(9, 7, (values.paid - values.balanceBefore).text());
    sheet.setText(10, 5, values.lateFee.text());
    const Fen received = values.lateFee + values.paid;
    sheet.setText(11, 1, QStringLiteral("实收金额(大写)") + capitalMoney(received.yuan()));
    sheet.setText(11, 7, received.text());
    sheet.merge(3, 6, 1, 2);
    sheet.setText(12, 1, QString(36, u' ') + longDate(values.today));
    return sheet;
}

} // namespace vt
