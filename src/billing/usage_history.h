#pragma once

#include "store/ledger_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vt {

class TableEngine;

// A customer's gas use over the last readings of the reading record, as the consumption chart
// (用气图表) draws it.
struct UsageHistory {
    QString customerName;
    // One label per reading, oldest first: the reading's month "08.9". Two readings of one month
    // are told apart by their day ("08.9.5", "08.9.20"), a reading without a readable date is
    // "?", and a label met before gets " (2)", " (3)", …: a category axis takes each label once.
    QStringList months;
    // The readings' volumes in cubic metres, as the labels.
    QList<double> volumes;
    // The volumes' average; 0 without readings.
    double average = 0;
};

// The readings shown: the last 24.
inline constexpr int kUsageChartReadings = 24;

// The months, volumes and average of the last 24 reading lines of `readingRecord` (分月止码, see
// recentReadings); a meter replacement line is no reading and is left out. A pure function.
UsageHistory usageHistory(const QString& readingRecord);

// The history of the customer at `record` with the customer's name; nullopt when the ledger
// does not stand on that customer.
std::optional<UsageHistory> customerUsageHistory(TableEngine& engine, const LedgerRecord& record);

// The text when there is too little to draw: fewer than two readings.
inline constexpr auto kTooFewReadings = u"该户抄表记录不足两次,无法绘制用气图表";

} // namespace vt
