/*
 * Sums one year's gas volumes and fees by month in a single walk over the ledger. yearAtAGlance
 * picks the records of the village group and passes their two memos to addCustomerYear, which adds
 * into the twelve month slots of the shared result; monthIndex picks the slot or rejects the line.
 * Amounts are added to what the slots already hold, so a fresh total needs a fresh YearAtAGlance.
 */
#include "reports/year_at_a_glance.h"

#include "reports/general_ledger.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/payment_journal.h"
#include "store/reading_record.h"

#include <limits>

namespace vt {

namespace {

// The month of `date` within `year` (0 for January), or -1 for a day of another year.
int monthIndex(const QDate& date, int year) {
    return date.isValid() && date.year() == year ? date.month() - 1 : -1;
}

} // namespace

void addCustomerYear(YearAtAGlance& year, const QString& readingRecord, const QString& journal) {
    // The largest int as the count keeps older years from being cut off by a limit on recent
    // readings.
    for (const RecordedReading& reading :
         recentReadings(readingRecord, std::numeric_limits<int>::max())) {
        // A meter replacement's volume is 0.
        const int month = monthIndex(reading.date, year.year);
        if (month >= 0)
            year.months[month].volume += reading.volume;
    }
    for (const JournalPayment& payment : journalPayments(journal)) {
        const int month = monthIndex(payment.date, year.year);
        if (month < 0)
            continue;
        year.months[month].gasFees += payment.gasFee;
        year.months[month].lateFees += payment.lateFee;
    }
}

YearAtAGlance yearAtAGlance(Session& session, int year, const QString& groupName,
                            const WalkProgress& progress) {
    YearAtAGlance glance;
    glance.year = year;
    glance.groupName = groupName;
    TableEngine& engine = session.engine;
    // Without the ledger the result keeps zero figures and complete stays false.
    if (!engine.setCurrent(kLedgerAlias))
        return glance;
    const int total = engine.recordCount();
    glance.complete = engine.readRecords(1, total, [&](int number, const RecordView& record) {
        reportWalk(progress, number, total);
        // Reported before the group filter, so that progress also advances over customers who are
        // left out.
        if (!inVillageGroup(record.value(ledger::用户地址).toString(), groupName))
            return true;
        ++glance.customers;
        addCustomerYear(glance, record.memo(ledger::分月止码), record.memo(ledger::备));
        return true;
    });
    if (progress)
        progress(total, total);
    return glance;
}

} // namespace vt
