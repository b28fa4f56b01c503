#pragma once

#include "store/record_table.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vt::test {

// A customer as the loop expects to find it. The loop's customers have one price (生价 = 营价)
// and neither gas loss nor monthly minimum, so a reading charges the meter difference times the
// price; every name and 用户编号 is unique, so a customer is known by its 用户编号 wherever it
// stands.
struct CustomerState {
    QString number;
    QString name;
    double meter = 0;    // 本次表数
    double balance = 0;  // 用户欠费
    double paidYear = 0; // 本年已交
    float price = 0;     // 生价 (and 营价)
    int readingLines = 0;
    int paymentLines = 0;

    // What differs from `other`, as text; empty when the two are equal.
    QString difference(const CustomerState& other) const;
};

// The data the loop expects in the program folder: the ledger in stored order, the undo copies
// (the record before the customer's last reading or payment), the reading and payment lines of
// the log, and the state the last temporary backup holds.
struct LedgerModel {
    QList<CustomerState> customers;
    QHash<QString, CustomerState> readingUndo; // by 用户编号
    QHash<QString, CustomerState> paymentUndo;
    int logReadings = 0;
    int logPayments = 0;
    struct Saved;
    std::shared_ptr<const Saved> backup; // what "临时备份.bf" holds, when the loop made it

    int indexOf(const QString& number) const;
};

struct LedgerModel::Saved {
    QList<CustomerState> customers;
    int logReadings = 0;
    int logPayments = 0;
};

// The figures the loop prints.
struct LoopFigures {
    int kills = 0;
    QMap<QString, int> committed; // steps reported committed, by kind
    int inFlightPresent = 0;      // steps cut short by a kill that turned out committed
    int lost = 0;                 // reported committed, not in the data
    int duplicated = 0;           // in the data more often than committed
    int torn = 0;                 // records, undo copies, archives or log lines not whole
    int receiptsRepeated = 0;
    int startFailures = 0; // the folder did not open after a kill
    int stepFailures = 0;  // steps the driver reported failed or refused

    int committedSteps() const;
    QString committedText() const;
};

// What the check reads from the program folder.
struct FolderView {
    QList<CustomerState> ledger; // every record, in stored order
    // Every undo copy found for a customer of the ledger, by 用户编号; nullopt when the file is
    // there but does not open as a copy of one whole ledger record.
    QHash<QString, std::optional<CustomerState>> readingUndo;
    QHash<QString, std::optional<CustomerState>> paymentUndo;
    int logReadings = 0;
    int logPayments = 0;
};

// One record of the ledger as the model sees it.
CustomerState customerState(const std::function<QVariant(int)>& value);

// The model after the driver's step `line` (a script line) ran; `report` is the driver's line
// for it, or nullopt for a step cut short by the kill. Every state the data may be in after it:
// one when the step was reported, before-or-after when cut short, and for a batch settlement
// cut short each number of customers it commits together.
QList<LedgerModel> modelsAfter(const LedgerModel& model, const QString& line,
                               const std::optional<QString>& report);

// The loop's journal: the model, the receipt numbers the driver handed out, and the checks of the
// program folder after a kill.
class KillJournal {
public:
    // Takes the ledger as it stands before the loop (open and current in `engine`) and the log.
    bool snapshot(TableEngine& engine, const QByteArray& logBytes);
    const LedgerModel& model() const { return model_; }

    // A report line of the driver for the script line `line`.
    void reported(const QString& line, const QString& report, LoopFigures& figures);
    // Checks the folder against the model, `inFlight` being the script line the kill cut short,
    // if any; the model then takes the state found (the in-flight step landed or not).
    void check(const FolderView& found, const std::optional<QString>& inFlight,
               LoopFigures& figures, QStringList& problems);
    // Receipt numbers: every one handed out higher than every one before it in the whole run,
    // and the number on disk beyond all of them.
    void checkReceipts(qint64 nextOnDisk, LoopFigures& figures, QStringList& problems);
    // The loop made a temporary backup of the folder as checked.
    void backedUp();
    // The log file: whole GB18030 lines of one event each; its reading and payment lines are
    // counted into `found`.
    static void readLog(const QByteArray& logBytes, FolderView& found, LoopFigures& figures,
                        QStringList& problems);

private:
    LedgerModel model_;
    QList<qint64> receipts_;
    qint64 highestReceipt_ = -1;
};

} // namespace vt::test
