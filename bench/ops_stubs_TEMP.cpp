// TEMPORARY — delete this file (and its block in bench/CMakeLists.txt) once the counter
// operations are merged. It stands in for the operations the counter benchmarks call, so that
// the benchmark program links before they are in the tree. Each group is compiled only while
// its source file is missing (bench/CMakeLists.txt defines the VT_STAND_IN_* macros), and the
// summary warns of every group that is linked: their figures mean nothing.

#include "bench_report.h"

#if defined(VT_STAND_IN_METER_READING)
#include "billing/meter_reading.h"
#endif
#if defined(VT_STAND_IN_PAYMENT)
#include "billing/payment.h"
#endif
#if defined(VT_STAND_IN_LATE_FEE)
#include "app/session.h"
#include "billing/late_fee.h"
#endif
#if defined(VT_STAND_IN_BILL_SHEET)
#include "billing/bill_sheet.h"
#endif
#if defined(VT_STAND_IN_CUSTOMER_RECORDS)
#include "customers/customer_records.h"
#endif
#if defined(VT_STAND_IN_VILLAGE_TREE)
#include "customers/village_tree.h"
#endif

namespace vt {

#if defined(VT_STAND_IN_METER_READING)
ReadingOutcome postMeterReading(Session&, const ReadingBoxes&, Dialogs&, const Clock&) {
    return {ReadingOutcome::Result::Posted, ReadingOutcome::Focus::Unchanged, {}};
}
static const bool meterReadingNoted = (bench::noteStandIns("postMeterReading"), true);
#endif

#if defined(VT_STAND_IN_PAYMENT)
PaymentOutcome postPayment(Session&, const PaymentBoxes&, PaymentTrigger, Dialogs&, const Clock&) {
    PaymentOutcome outcome;
    outcome.result = PaymentOutcome::Result::Posted;
    return outcome;
}
bool cancelPayment(Session&, Dialogs&, const Clock&) {
    return true;
}
static const bool paymentNoted = (bench::noteStandIns("postPayment, cancelPayment"), true);
#endif

#if defined(VT_STAND_IN_LATE_FEE)
LateFee computeLateFee(Session& session, const QDateTime&) {
    session.currentLateFee = 0;
    return {};
}
static const bool lateFeeNoted = (bench::noteStandIns("computeLateFee"), true);
#endif

#if defined(VT_STAND_IN_BILL_SHEET)
Sheet feePreviewSheet(Session&, const QDate&, int) {
    return {};
}
static const bool billSheetNoted = (bench::noteStandIns("feePreviewSheet"), true);
#endif

#if defined(VT_STAND_IN_CUSTOMER_RECORDS)
CustomerOutcome addCustomer(Session&, const CustomerBoxes&, bool, Dialogs&, const Clock&) {
    CustomerOutcome outcome;
    outcome.changed = true;
    return outcome;
}
static const bool customerRecordsNoted = (bench::noteStandIns("addCustomer"), true);
#endif

#if defined(VT_STAND_IN_VILLAGE_TREE)
QList<TreeCacheItem> buildVillageTree(Session&) {
    return {};
}
QList<TreeCacheItem> loadOrBuildVillageTree(Session&) {
    return {};
}
void CustomerSearchLists::fill(Session&) {}
std::optional<int> CustomerSearchLists::findName(const QString&) const {
    return std::nullopt;
}
std::optional<int> CustomerSearchLists::findNumber(const QString&) const {
    return std::nullopt;
}
static const bool villageTreeNoted =
    (bench::noteStandIns("buildVillageTree, loadOrBuildVillageTree, "
                         "CustomerSearchLists::fill/findName/findNumber"),
     true);
#endif

} // namespace vt
