// TEMPORARY: stand-ins for the operations of the customer and payment windows, so that this
// branch links on its own. Removed when the operations themselves are merged; nothing may rely
// on what these return.
#include "app/session.h"
#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "customers/customer_records.h"

namespace vt {

ReadingOutcome postMeterReading(Session&, const ReadingBoxes&, Dialogs&, const Clock&) {
    return {};
}

PaymentOutcome postPayment(Session&, const PaymentBoxes&, PaymentTrigger, Dialogs&, const Clock&) {
    return {};
}

CustomerOutcome addCustomer(Session&, const CustomerBoxes&, bool, Dialogs&, const Clock&) {
    return {};
}

CustomerOutcome modifyCustomer(Session&, const CustomerBoxes&, Dialogs&, const Clock&) {
    return {};
}

CustomerOutcome deleteCustomer(Session&, Dialogs&, const Clock&) {
    return {};
}

bool searchCustomers(Session&, const CustomerBoxes&, Dialogs&) {
    return false;
}

} // namespace vt
