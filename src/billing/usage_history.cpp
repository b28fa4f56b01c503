#include "billing/usage_history.h"

#include "billing/reading_plausibility.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"

#include <QHash>
#include <QSet>

namespace vt {

namespace {

QString monthLabel(const QDate& date) {
    return QStringLiteral("%1.%2")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month());
}

} // namespace

UsageHistory usageHistory(const QString& readingRecord) {
    QList<QDate> dates;
    UsageHistory history;
    qint64 sum = 0;
    for (const RecordedReading& reading : recentReadings(readingRecord, kUsageChartReadings)) {
        if (reading.meterReplacement)
            continue;
        dates << reading.date;
        history.volumes << double(reading.volume) / 1000;
        sum += reading.volume;
    }
    if (!dates.isEmpty())
        history.average = double(sum) / 1000 / double(dates.size());

    // The month, with the day where another reading falls in the same month.
    QHash<QString, int> perMonth;
    for (const QDate& date : dates)
        if (date.isValid())
            ++perMonth[monthLabel(date)];
    QSet<QString> used;
    for (const QDate& date : dates) {
        QString label = QStringLiteral("?");
        if (date.isValid()) {
            label = monthLabel(date);
            if (perMonth.value(label) > 1)
                label += QLatin1Char('.') + QString::number(date.day());
        }
        const QString base = label;
        for (int n = 2; used.contains(label); ++n)
            label = base + QStringLiteral(" (%1)").arg(n);
        used.insert(label);
        history.months << label;
    }
    return history;
}

std::optional<UsageHistory> customerUsageHistory(TableEngine& engine, const LedgerRecord& record) {
    if (!standOn(engine, record))
        return std::nullopt;
    UsageHistory history = usageHistory(engine.readMemo(ledger::分月止码));
    history.customerName = engine.read(ledger::用户名称).toString().trimmed();
    return history;
}

} // namespace vt
