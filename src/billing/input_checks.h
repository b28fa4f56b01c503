#pragma once

#include "billing/meter_reading.h"
#include "billing/payment.h"

#include <QString>
#include <optional>

namespace vt {

// The checks of what the clerk typed into the reading and payment boxes, made before the ledger
// is looked at.

// Why the typed reading boxes are refused: the message shown and where the focus goes.
struct ReadingRefusal {
    QString message;
    ReadingOutcome::Focus focus = ReadingOutcome::Focus::Unchanged;
};

// An empty or impossible date, an empty reading, text that is no number or a reading no meter
// shows (negative, beyond nine digits), a reading below the previous one. nullopt when the boxes
// pass.
std::optional<ReadingRefusal> checkReadingBoxes(const ReadingBoxes& boxes);

// Why the typed amounts are refused: the message shown, and whether the fee box gets the focus.
struct PaymentRefusal {
    QString message;
    bool focusFeeBox = false;
};

// An empty fee box, an amount that is no sensible sum of money (negative, a hundred million yuan
// or more), cash short of the fee and the late fee. nullopt when the amounts pass.
std::optional<PaymentRefusal> checkPaymentBoxes(const PaymentBoxes& boxes, float lateFee);

} // namespace vt
