#pragma once

#include "platform/fen.h"
#include "sheet/walk_progress.h"

#include <QString>
#include <array>

namespace vt {

struct Session;

// One month of the year at a glance.
struct MonthFigures {
    // The volumes of the readings dated in the month (本次止码 less 上次止码, gas loss left out),
    // in thousandths of a cubic metre.
    qint64 volume = 0;
    // The gas fees and the late fees of the payments dated in the month.
    Fen gasFees;
    Fen lateFees;

    double cubicMetres() const { return double(volume) / 1000; }
    Fen receipts() const { return gasFees + lateFees; }
};

// The year at a glance (全年图表 beside the general ledger): month by month, the gas read and
// the money received in one year, over the whole ledger or over one village group.
struct YearAtAGlance {
    int year = 0;
    QString groupName;                   // empty for the whole ledger
    std::array<MonthFigures, 12> months; // January first
    int customers = 0;                   // the customers walked over (the group's members)
    bool complete = false;               // false when the ledger could not be read to its end
};

// Adds one customer to `year`: every reading line of `readingRecord` (分月止码, see
// store/reading_record.h) dated in the year to its month's volume, every payment of `journal`
// (备, see store/payment_journal.h) dated in the year to its month's fees. Lines of other years
// and lines that do not read are left out. A pure function.
void addCustomerYear(YearAtAGlance& year, const QString& readingRecord, const QString& journal);

// The year at a glance of `year` over the ledger's customers, or over those whose 用户地址
// contains `groupName` (as the general ledger counts them): one walk in stored order, reading
// the address and the two memos. Reads the ledger only; its current record stays.
YearAtAGlance yearAtAGlance(Session& session, int year, const QString& groupName = {},
                            const WalkProgress& progress = {});

} // namespace vt
