#pragma once

#include "store/record_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vt::test {

// One reading or payment of a driver script.
struct LoopStep {
    enum class Kind { Reading, Payment };
    Kind kind = Kind::Reading;
    int record = 0;   // 1-based record number of the customer
    double value = 0; // the new meter value, or the fee in whole yuan
};

// A customer as the loop expects to find it: its values before the loop began and what the
// driver reported committed since.
struct CustomerTrack {
    QString number;
    double balance0 = 0;  // 用户欠费
    double reading0 = 0;  // 本次表数
    double paidYear0 = 0; // 本年已交
    int readingLines0 = 0;
    int paymentLines0 = 0;
    int readings = 0; // committed since
    int payments = 0;
    double reading = 0; // the meter value now expected
    double paid = 0;    // fees committed since
};

// The figures the loop prints.
struct LoopFigures {
    int kills = 0;
    int committed = 0;       // steps reported committed
    int inFlightPresent = 0; // steps cut short by a kill that turned out committed
    int lost = 0;            // reported committed, not in the ledger
    int duplicated = 0;      // in the ledger more often than committed
    int torn = 0;            // records or log lines not whole
    int receiptsRepeated = 0;
    int startFailures = 0; // the folder did not open after a kill
    int stepFailures = 0;  // steps the driver reported failed
};

// The loop's journal: the customers, the receipt numbers the driver handed out, and the checks
// of the program folder after a kill.
class KillJournal {
public:
    // Takes the customers' values before the loop (the ledger open and current in `engine`).
    bool snapshot(TableEngine& engine);
    int customerCount() const { return int(customers_.size()); }
    const CustomerTrack& customer(int record) const { return customers_.at(record - 1); }

    // A report line of the driver for `step`: a committed step goes into the journal.
    void reported(const LoopStep& step, const QString& line, LoopFigures& figures);
    // Checks the ledger (open and current in `engine`) against the journal, `inFlight` being the
    // step the kill cut short, if any; a cut-short step found whole in the ledger joins the
    // journal. Adds what it finds to `figures`; the problems found go to `problems`.
    void check(TableEngine& engine, const std::optional<LoopStep>& inFlight, LoopFigures& figures,
               QStringList& problems);
    // Receipt numbers: every one handed out higher than the one before, and the number on disk
    // beyond all of them.
    void checkReceipts(qint64 nextOnDisk, LoopFigures& figures, QStringList& problems);
    // The log file: whole lines only, one event each, at least one per committed step.
    void checkLog(const QByteArray& logBytes, LoopFigures& figures, QStringList& problems) const;

private:
    QList<CustomerTrack> customers_;
    QList<qint64> receipts_;
    qint64 lastCheckedReceipt_ = -1;
    int committedReadings_ = 0;
    int committedPayments_ = 0;
    int inFlightReadings_ = 0; // cut short and found committed (their log line may be missing)
    int inFlightPayments_ = 0;
};

} // namespace vt::test
