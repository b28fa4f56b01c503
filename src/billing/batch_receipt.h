#pragma once

#include "billing/bill_sheet.h"
#include "sheet/sheet.h"

#include <QDate>

namespace vt {

// What a batch receipt shows, every value read before the customer's record was booked.
struct BatchReceiptValues {
    BillRecord record;
    Fen arrearsBefore; // 上欠
    Fen balanceBefore; // 用户欠费
    Fen paid;          // the whole yuan settled
    Fen lateFee;
    QDate today;
    bool copy = false; // a copy laid out again: "(副本)" ends the title
};

// The receipt of one customer of a batch settlement: the bill layout with the batch's own merges
// and title, no receipt number, the reading dates, the whole yuan received and the fraction still
// owed.
Sheet batchReceiptSheet(const BatchReceiptValues& values);

} // namespace vt
