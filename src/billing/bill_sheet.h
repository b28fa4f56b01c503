#pragma once

#include "platform/fen.h"
#include "sheet/sheet.h"
#include "store/ledger_record.h"
#include "store/record_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vt {

struct Session;

// The 12 × 7 layout that the fee preview and the receipt share: column widths, row heights,
// merges (all but the billing-period merge (3, 6, 1, 2), which the texts add), the title style
// and the borders. Every cell centred.
Sheet billSheetLayout();

// The fee preview of ledger record `record` with the current late fee; for a handle that stands
// on no customer (standOn), its labels with empty values. Every cell takes `textColour` (BGR).
// The two search cells (3, 2) and (4, 2) are editable. The ledger is current at the record's
// number afterwards.
Sheet feePreviewSheet(Session& session, const LedgerRecord& record, const QDate& today,
                      int textColour);

// The search hints in (3, 2) and (4, 2), in the light grey hint colour.
void putSearchHints(Sheet& sheet);
inline const QString kNameSearchHint = QStringLiteral("小提示:本栏具有查找功能");
inline const QString kNumberSearchHint = QStringLiteral("本栏有查找功能");
inline constexpr int kSearchHintColour = 12632256;

// A village item was clicked: the value cells emptied, the hints back.
void blankPreviewValues(Sheet& sheet);

// What a receipt shows. "Before" values are those read when the posting started; the others are
// read after the fee was booked and before the charge history was cleared.
// The fields of a ledger record that the fee preview and the receipt show alike.
struct BillRecord {
    QString name;
    QString number;
    QString address;
    double settledReading = 0; // 上次表数
    double latestReading = 0;  // 本次表数
    float share = 0;           // 营占比
    float residentialPrice = 0;
    float commercialPrice = 0;
    Fen monthlyMinimum;
    int gasLoss = 0;
    QDateTime periodStart; // 费起月
    QDateTime latestDate;  // 本次日
};

// The bill fields of the record the engine stands on, for an operation that has positioned the
// ledger itself (a payment, the walk of a batch settlement).
BillRecord readBillRecord(const TableEngine& engine);

struct ReceiptValues {
    QString receiptNumber; // the eight characters after "№: "
    bool enteredInCashBox = false;
    BillRecord record;
    Fen arrearsBefore; // 上欠
    Fen balanceBefore; // 用户欠费
    Fen balanceAfter;
    QString feeText; // the fee box as typed
    Fen fee;
    Fen lateFee;
    QDate today;
    bool copy = false; // a copy laid out again: "(副本)" ends the title
};

// What a receipt's title row says of a copy.
inline const QString kCopyMark = QStringLiteral("(副本)");

// The receipt of a posted payment in the bill layout.
Sheet receiptSheet(const ReceiptValues& values);

// "气费月份 08.9.1 - 08.10.1": the unpaid period from `start` to `end`.
QString billingPeriodText(const QDateTime& start, const QDateTime& end);
// The two dates alone: "08.9.1 - 08.10.1".
QString billingPeriodDates(const QDateTime& start, const QDateTime& end);

// The texts every bill sheet shares: the headings of rows 3 to 11 and the values computed from
// the record (name, number, address, readings, the two price rows, gas loss, the minimum charge
// and the previous balance `arrears`, the billing period in (3, 6)).
void putBillTexts(Sheet& sheet, const BillRecord& record, Fen arrears);

} // namespace vt
