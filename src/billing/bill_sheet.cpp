/*
 * Turns a ledger record into a 12 by 7 bill, either as a fee preview or as a payment receipt. Both
 * start from billSheetLayout, then take the fixed headings, the values computed from a BillRecord,
 * and last the cells that are their own. The preview moves the ledger to its record and reads it,
 * while the receipt works only from the values handed to it. Rows and columns count from 1, and
 * later writes to a cell replace earlier ones, so the order of the fill steps matters.
 */
#include "billing/bill_sheet.h"

#include "billing/late_fee.h"
#include "platform/dates.h"
#include "platform/money_numerals.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/receipt_number.h"
#include "store/stored_money.h"

namespace vt {

namespace {

// Cell positions below are written out as literals, so changing these counts alone moves no text,
// merge or border.
constexpr int kRows = 12;
constexpr int kColumns = 7;
constexpr int kTitleColour = 128;

QString r2(double value) {
    return numberToText(round2(value));
}

// "上期结欠" or "上期结存" and the like: what is owed, or what is left over.
QString sizeText(Fen amount) {
    // The sign is dropped because the label beside the figure carries it: -3.2 appears as 3.2
    // under "上期结存".
    return (amount.isNegative() ? -amount : amount).text();
}

QString yearMonthDay(const QDateTime& value) {
    return QString::number(yearOf(value)).right(2) + u'.' + QString::number(monthOf(value)) + u'.' +
           QString::number(dayOf(value));
}

// The texts that never change: the headings of rows 3 to 11.
void putHeadings(Sheet& sheet) {
    sheet.setText(3, 1, QStringLiteral("用户名称"));
    sheet.setText(4, 1, QStringLiteral("用户编号"));
    sheet.setText(4, 4, QStringLiteral("用户地址 "));
    sheet.setText(5, 1, QStringLiteral("上月表数"));
    sheet.setText(5, 3, QStringLiteral("本月表数"));
    // The array counts from 0 and the columns from 1, hence column - 1; a further heading also
    // needs the loop bound raised.
    const char16_t* row6[] = {u"类    别", u"计费气量", u"比    例", u"单    价", u"金    额"};
    for (int column = 1; column <= 5; ++column)
        sheet.setText(6, column, QString::fromUtf16(row6[column - 1]));
    sheet.setText(7, 1, QStringLiteral("生活用气"));
    sheet.setText(7, 6, QStringLiteral("本次应收"));
    sheet.setText(8, 1, QStringLiteral("商业用气"));
    sheet.setText(8, 6, QStringLiteral("本次实收"));
    sheet.setText(9, 1, QStringLiteral("气    损"));
    sheet.setText(10, 1, QStringLiteral("滞 纳 金"));
    sheet.setText(11, 6, QStringLiteral("   ￥:"));
}

// The values the preview and the receipt compute alike from the record.
// `arrears` is the 上欠 shown in row 6.
void putBillValues(Sheet& sheet, const BillRecord& v, Fen arrears) {
    // Leaves (7, 7), (8, 7), (9, 6), (9, 7), (10, 5) and row 11 to the caller, since those depend
    // on the balance or the payment.
    sheet.setText(3, 2, v.name);
    sheet.setText(3, 6, billingPeriodText(v.periodStart, v.latestDate));
    sheet.setText(4, 2, v.number);
    sheet.setText(4, 5, v.address);
    sheet.setText(5, 2, numberToText(v.settledReading));
    sheet.setText(5, 4, numberToText(v.latestReading));
    // Label and amount appear together or not at all; a minimum of zero empties both cells.
    const bool hasMinimum = v.monthlyMinimum.isPositive();
    sheet.setText(5, 6, hasMinimum ? QStringLiteral("月最低消费") : QString());
    sheet.setText(5, 7, hasMinimum ? v.monthlyMinimum.text() : QString());
    // Zero arrears count as left over, not as owed.
    sheet.setText(6, 6,
                  arrears.isPositive() ? QStringLiteral("上期结欠") : QStringLiteral("上期结存"));
    sheet.setText(6, 7, sizeText(arrears));
    // The volume is split by share: readings 100 and 150 with share 0.8 give 40 in row 7 and 10 in
    // row 8. At prices 2 and 3 the amounts are 80 and 30. The share is read as a float, so 0.8 is
    // slightly off once widened to double; r2 rounds that away in the text.
    const double volume = v.latestReading - v.settledReading;
    const double share = v.share;
    sheet.setText(7, 2, r2(volume * share));
    sheet.setText(7, 3, r2(share * 100));
    sheet.setText(7, 4, numberToText(v.residentialPrice));
    sheet.setText(7, 5, r2(volume * share * v.residentialPrice));
    sheet.setText(8, 2, r2(volume * (1 - share)));
    sheet.setText(8, 3, r2((1 - share) * 100));
    sheet.setText(8, 4, numberToText(v.commercialPrice));
    sheet.setText(8, 5, r2(volume * (1 - share) * v.commercialPrice));
    sheet.setText(9, 2, numberToText(v.gasLoss));
    // Gas loss is charged in the same proportions as the volume, but shown as one amount: a loss
    // of 5 with share 0.8 and prices 2 and 3 gives 8 + 3 = 11.
    sheet.setText(
        9, 5,
        r2(v.gasLoss * share * v.residentialPrice + v.gasLoss * (1 - share) * v.commercialPrice));
}

} // namespace

// Gives the batch receipt the same headings and values as the other bills. A caller wanting
// different text in one of these cells must write it after this call.
void putBillTexts(Sheet& sheet, const BillRecord& record, Fen arrears) {
    putHeadings(sheet);
    putBillValues(sheet, record, arrears);
}

namespace {

// The label tells the direction and the figure only the size: a balance of -5 reads as 5 under
// "本期结存", and so does zero as 0.
void putBalance(Sheet& sheet, Fen balance) {
    sheet.setText(9, 6,
                  balance.isPositive() ? QStringLiteral("本期结欠") : QStringLiteral("本期结存"));
    sheet.setText(9, 7, sizeText(balance));
}

} // namespace

// Reads whatever record is current and does not move the ledger, so the caller must have
// positioned it first.
BillRecord readBillRecord(const TableEngine& engine) {
    BillRecord v;
    v.name = engine.read(ledger::用户名称).toString();
    v.number = engine.read(ledger::用户编号).toString();
    v.address = engine.read(ledger::用户地址).toString();
    v.settledReading = engine.read(ledger::上次表数).toDouble();
    v.latestReading = engine.read(ledger::本次表数).toDouble();
    v.share = engine.read(ledger::营占比).toFloat();
    v.residentialPrice = engine.read(ledger::生价).toFloat();
    v.commercialPrice = engine.read(ledger::营价).toFloat();
    v.monthlyMinimum = readFen(engine, ledger::月最低消费);
    v.gasLoss = engine.read(ledger::气损).toInt();
    v.periodStart = engine.read(ledger::费起月).toDateTime();
    v.latestDate = engine.read(ledger::本次日).toDateTime();
    return v;
}

QString billingPeriodDates(const QDateTime& start, const QDateTime& end) {
    return yearMonthDay(start) + QStringLiteral(" - ") + yearMonthDay(end);
}

QString billingPeriodText(const QDateTime& start, const QDateTime& end) {
    return QStringLiteral("气费月份 ") + billingPeriodDates(start, end);
}

// Row and column positions are 1-based, while columnWidths and rowHeights are indexed from 0.
Sheet billSheetLayout() {
    Sheet sheet(kRows, kColumns);
    for (int column = 1; column <= kColumns; ++column)
        sheet.columnWidths[column - 1] = 280;
    sheet.rowHeights[0] = 80;
    sheet.rowHeights[1] = 65;
    for (int row = 3; row <= kRows; ++row)
        sheet.rowHeights[row - 1] = 70;
    // The merge arguments are row, column, rows spanned and columns spanned; the title thus covers
    // columns 2 to 6.
    sheet.merge(1, 2, 1, 5);
    sheet.merge(2, 5, 1, 3);
    sheet.merge(12, 5, 1, 3);
    sheet.merge(11, 1, 1, 5);
    sheet.merge(4, 2, 1, 2);
    sheet.merge(4, 5, 1, 3);
    sheet.merge(3, 2, 1, 4);
    SheetCell& title = sheet.cell(1, 2);
    title.textColour = kTitleColour;
    title.fontSize = 60;
    title.bold = true;
    for (int column = 1; column <= kColumns; ++column)
        sheet.cell(2, column).borders = BorderBottom;
    // (3, 3) to (3, 5) and (4, 6) to (4, 7) are left out; they lie under the merges that start at
    // (3, 2) and (4, 5).
    for (const auto& [row, column] :
         {std::pair{3, 1}, {3, 2}, {3, 6}, {3, 7}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}})
        sheet.cell(row, column).borders = BorderBox;
    for (int row = 5; row <= 10; ++row)
        for (int column = 1; column <= kColumns; ++column)
            sheet.cell(row, column).borders = BorderBox;
    // One box around row 11 from column 1 to 7: the merged capitals cell and the two after it.
    sheet.cell(11, 1).borders = BorderLeft | BorderTop | BorderBottom;
    sheet.cell(11, 6).borders = BorderTop | BorderBottom;
    sheet.cell(11, 7).borders = BorderTop | BorderRight | BorderBottom;
    return sheet;
}

// Applies the colour, then the headings, and fills in values only if the record can be stood on.
// The late fee is taken from the session as it is, not computed here.
Sheet feePreviewSheet(Session& session, const LedgerRecord& record, const QDate& today,
                      int textColour) {
    Sheet sheet = billSheetLayout();
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            sheet.cell(row, column).textColour = textColour;
    // The loop above has recoloured the title too, so its own colour is put back afterwards.
    sheet.cell(1, 2).textColour = kTitleColour;
    sheet.cell(3, 2).editable = true;
    sheet.cell(4, 2).editable = true;
    sheet.setText(1, 2, QStringLiteral("Meretonxx供气公司气费预览"));
    sheet.setText(2, 5,
                  QStringLiteral("  单位:元 方  №: ") +
                      receiptNumberDisplay(readReceiptNumberText(session.programFolder)));
    putHeadings(sheet);
    sheet.setText(11, 1, QStringLiteral("实收金额(大写)"));
    sheet.setText(12, 5, longDate(today));
    TableEngine& engine = session.engine;
    if (standOn(engine, record)) {
        const Fen arrears = readFen(engine, ledger::上欠);
        const Fen balance = readFen(engine, ledger::用户欠费);
        putBillValues(sheet, readBillRecord(engine), arrears);
        // The charge of this period is the balance without what was owed before: a balance of 50
        // with arrears of 20 gives 30.
        sheet.setText(7, 7, (balance - arrears).text());
        putBalance(sheet, balance);
        sheet.setText(10, 5, session.currentLateFee.text());
    } else {
        // putHeadings omits these two labels because they normally depend on the sign of an
        // amount; without a record they are set here.
        sheet.setText(6, 6, QStringLiteral("上期结存"));
        sheet.setText(9, 6, QStringLiteral("本期结存"));
    }
    // Joins the two cells for the billing period, a merge that billSheetLayout leaves to its
    // callers.
    sheet.merge(3, 6, 1, 2);
    return sheet;
}

void putSearchHints(Sheet& sheet) {
    sheet.setText(3, 2, kNameSearchHint);
    sheet.cell(3, 2).textColour = kSearchHintColour;
    sheet.setText(4, 2, kNumberSearchHint);
    sheet.cell(4, 2).textColour = kSearchHintColour;
}

// Empties values only, so the labels in (6, 6) and (9, 6) keep the wording chosen for the last
// record shown.
void blankPreviewValues(Sheet& sheet) {
    putSearchHints(sheet);
    const std::pair<int, int> cells[] = {
        {4, 5}, {5, 2}, {5, 4}, {6, 7}, {7, 2}, {7, 3}, {7, 4}, {7, 5},  {7, 7},  {8, 2},
        {8, 3}, {8, 4}, {8, 5}, {8, 7}, {9, 2}, {9, 5}, {9, 7}, {10, 5}, {10, 7},
    };
    for (const auto& [row, column] : cells)
        sheet.setText(row, column, QString());
}

// Reads neither session nor ledger, so the same values can be laid out again as a copy, differing
// only in the title mark.
Sheet receiptSheet(const ReceiptValues& values) {
    Sheet sheet = billSheetLayout();
    sheet.setText(
        1, 2, QStringLiteral("Meretonxx供气公司气费收据") + (values.copy ? kCopyMark : QString()));
    sheet.setText(2, 5,
                  (values.enteredInCashBox ? QStringLiteral(" 单位:元 方  №: ")
                                           : QStringLiteral("  单位:元 方  №: ")) +
                      values.receiptNumber);
    putHeadings(sheet);
    putBillValues(sheet, values.record, values.arrearsBefore);
    sheet.setText(7, 7, (values.balanceBefore - values.arrearsBefore).text());
    // Shows the fee as text from the caller, while the sums below use values.fee; the two must
    // describe the same amount.
    sheet.setText(8, 7, values.feeText);
    putBalance(sheet, values.balanceAfter);
    sheet.setText(10, 5, values.lateFee.text());
    const Fen received = values.fee + values.lateFee;
    // The wording tells whether a late fee is included: a fee of 50 with a late fee of 2 puts 52
    // in capitals under the longer label. With a zero late fee the capitals and (11, 7) both give
    // the fee alone.
    sheet.setText(11, 1,
                  values.lateFee.isPositive()
                      ? QStringLiteral("实收金额(含滞纳金)") + capitalMoney(received.yuan())
                      : QStringLiteral("实收金额(大写)") + capitalMoney(values.fee.yuan()));
    sheet.setText(11, 7, received.text());
    sheet.merge(3, 6, 1, 2);
    sheet.setText(12, 5, longDate(values.today));
    return sheet;
}

} // namespace vt
