#include "reliability/kill_journal.h"

#include "store/customer_ledger.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace vt::test {

namespace {

// Every reading adds one line to the reading record, every payment one entry to the journal.
int readingLines(const QString& readingRecord) {
    static const QRegularExpression line(QStringLiteral("本次止码 \\d"));
    return int(readingRecord.count(line));
}

int paymentLines(const QString& paymentJournal) {
    return int(paymentJournal.count(QStringLiteral("交气费:")));
}

// The meter price every customer of the loop's ledger pays (set before the loop).
constexpr double kPrice = 3;

bool same(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

// What one record holds.
struct Found {
    double reading = 0;
    double balance = 0;
    double paidYear = 0;
    int readingLines = 0;
    int paymentLines = 0;
};

} // namespace

bool KillJournal::snapshot(TableEngine& engine) {
    customers_.clear();
    return engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& record) {
        CustomerTrack c;
        c.number = record.value(ledger::用户编号).toString();
        c.balance0 = record.value(ledger::用户欠费).toDouble();
        c.reading0 = record.value(ledger::本次表数).toDouble();
        c.paidYear0 = record.value(ledger::本年已交).toDouble();
        c.readingLines0 = readingLines(record.memo(ledger::分月止码));
        c.paymentLines0 = paymentLines(record.memo(ledger::备));
        c.reading = c.reading0;
        customers_ << c;
        return true;
    });
}

void KillJournal::reported(const LoopStep& step, const QString& line, LoopFigures& figures) {
    if (!line.startsWith(QStringLiteral("committed "))) {
        ++figures.stepFailures;
        return;
    }
    ++figures.committed;
    CustomerTrack& c = customers_[step.record - 1];
    if (step.kind == LoopStep::Kind::Reading) {
        ++c.readings;
        c.reading = step.value;
        ++committedReadings_;
        return;
    }
    ++c.payments;
    c.paid += step.value;
    ++committedPayments_;
    const qsizetype at = line.lastIndexOf(QStringLiteral(" receipt "));
    if (at >= 0)
        receipts_ << line.mid(at + 9).toLongLong();
}

void KillJournal::check(TableEngine& engine, const std::optional<LoopStep>& inFlight,
                        LoopFigures& figures, QStringList& problems) {
    QList<Found> found;
    found.reserve(customers_.size());
    const bool read = engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& r) {
        Found f;
        f.reading = r.value(ledger::本次表数).toDouble();
        f.balance = r.value(ledger::用户欠费).toDouble();
        f.paidYear = r.value(ledger::本年已交).toDouble();
        f.readingLines = readingLines(r.memo(ledger::分月止码));
        f.paymentLines = paymentLines(r.memo(ledger::备));
        found << f;
        return true;
    });
    if (!read || found.size() != customers_.size()) {
        ++figures.torn;
        problems << QStringLiteral("the ledger has %1 readable records of %2")
                        .arg(found.size())
                        .arg(customers_.size());
        return;
    }
    for (int i = 0; i < customers_.size(); ++i) {
        CustomerTrack& c = customers_[i];
        const Found& f = found.at(i);
        const bool flying = inFlight && inFlight->record == i + 1;
        const bool flyingReading = flying && inFlight->kind == LoopStep::Kind::Reading;
        const bool flyingPayment = flying && inFlight->kind == LoopStep::Kind::Payment;
        const QString who = QStringLiteral("customer %1 (%2): ").arg(i + 1).arg(c.number);

        const int readings = f.readingLines - c.readingLines0;
        const int payments = f.paymentLines - c.paymentLines0;
        bool readingLanded = false, paymentLanded = false;
        if (readings < c.readings) {
            figures.lost += c.readings - readings;
            problems << who + QStringLiteral("%1 readings of %2 lost")
                                  .arg(c.readings - readings)
                                  .arg(c.readings);
        } else if (readings > c.readings + (flyingReading ? 1 : 0)) {
            figures.duplicated += readings - c.readings - (flyingReading ? 1 : 0);
            problems << who + QStringLiteral("%1 readings where %2 were committed")
                                  .arg(readings)
                                  .arg(c.readings);
        } else {
            readingLanded = readings == c.readings + 1;
        }
        if (payments < c.payments) {
            figures.lost += c.payments - payments;
            problems << who + QStringLiteral("%1 payments of %2 lost")
                                  .arg(c.payments - payments)
                                  .arg(c.payments);
        } else if (payments > c.payments + (flyingPayment ? 1 : 0)) {
            figures.duplicated += payments - c.payments - (flyingPayment ? 1 : 0);
            problems << who + QStringLiteral("%1 payments where %2 were committed")
                                  .arg(payments)
                                  .arg(c.payments);
        } else {
            paymentLanded = payments == c.payments + 1;
        }

        // The record whole: its meter value, its year's payments and its balance agree with the
        // steps its reading record and journal show.
        const double reading = readingLanded ? inFlight->value : c.reading;
        const double paid = c.paid + (paymentLanded ? inFlight->value : 0);
        const double balance =
            c.balance0 + kPrice * (f.reading - c.reading0) - (f.paidYear - c.paidYear0);
        if (!same(f.reading, reading) || !same(f.paidYear - c.paidYear0, paid) ||
            !same(f.balance, balance)) {
            ++figures.torn;
            problems << who + QStringLiteral("torn: meter %1 (expected %2), paid %3 (expected %4), "
                                             "balance %5 (expected %6)")
                                  .arg(f.reading)
                                  .arg(reading)
                                  .arg(f.paidYear - c.paidYear0)
                                  .arg(paid)
                                  .arg(f.balance)
                                  .arg(balance);
        }
        if (readingLanded) {
            ++c.readings;
            c.reading = inFlight->value;
            ++figures.inFlightPresent;
            ++inFlightReadings_;
        }
        if (paymentLanded) {
            ++c.payments;
            c.paid += inFlight->value;
            ++figures.inFlightPresent;
            ++inFlightPayments_;
        }
    }
}

void KillJournal::checkReceipts(qint64 nextOnDisk, LoopFigures& figures, QStringList& problems) {
    for (qsizetype i = 0; i < receipts_.size(); ++i) {
        const qint64 before = i == 0 ? lastCheckedReceipt_ : receipts_.at(i - 1);
        if (receipts_.at(i) <= before) {
            ++figures.receiptsRepeated;
            problems << QStringLiteral("receipt %1 handed out after %2")
                            .arg(receipts_.at(i))
                            .arg(before);
        }
    }
    if (!receipts_.isEmpty())
        lastCheckedReceipt_ = receipts_.last();
    receipts_.clear();
    if (lastCheckedReceipt_ >= 0 && nextOnDisk <= lastCheckedReceipt_) {
        ++figures.receiptsRepeated;
        problems
            << QStringLiteral("the next receipt number %1 was handed out already").arg(nextOnDisk);
    }
}

void KillJournal::checkLog(const QByteArray& logBytes, LoopFigures& figures,
                           QStringList& problems) const {
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(logBytes);
    if (decoder.hasError()) {
        ++figures.torn;
        problems << QStringLiteral("the log is not whole GB18030 text");
    }
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n"))) {
        ++figures.torn;
        problems << QStringLiteral("the log ends in a torn line: ") + text.right(40);
    }
    int readingLog = 0, paymentLog = 0;
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Every line carries one event and one date.
        if (line.count(u'年') != 1) {
            ++figures.torn;
            problems << QStringLiteral("torn log line: ") + line;
        }
        readingLog +=
            line.startsWith(QStringLiteral("对用户")) && line.contains(QStringLiteral("抄表"));
        paymentLog += line.contains(QStringLiteral("交纳气费"));
    }
    if (readingLog < committedReadings_ || paymentLog < committedPayments_) {
        figures.lost += std::max(0, committedReadings_ - readingLog) +
                        std::max(0, committedPayments_ - paymentLog);
        problems << QStringLiteral("log lines missing: %1 readings of %2, %3 payments of %4")
                        .arg(readingLog)
                        .arg(committedReadings_)
                        .arg(paymentLog)
                        .arg(committedPayments_);
    }
    if (readingLog > committedReadings_ + inFlightReadings_ ||
        paymentLog > committedPayments_ + inFlightPayments_) {
        ++figures.duplicated;
        problems << QStringLiteral("more log lines than steps: %1 readings, %2 payments")
                        .arg(readingLog)
                        .arg(paymentLog);
    }
}

} // namespace vt::test
