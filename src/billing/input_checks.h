#pragma once

#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "platform/fen.h"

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

// An empty or impossible date, an empty reading, a reading that is not a plain number of cubic
// metres (readTypedNumber's kReadingRule: no sign, at most three decimals) or none a meter shows
// (beyond nine digits), a reading below the previous one. nullopt when the boxes pass.
std::optional<ReadingRefusal> checkReadingBoxes(const ReadingBoxes& boxes);

// The new reading of boxes that passed checkReadingBoxes.
double typedReading(const ReadingBoxes& boxes);

// Why the typed amounts are refused: the message shown, and the box that gets the focus.
struct PaymentRefusal {
    QString message;
    PaymentOutcome::Focus focus = PaymentOutcome::Focus::Unchanged;
};

// An empty fee box, an amount that is not a plain sum of yuan and fen (Fen::parse: no sign, no
// separators, at most two decimals) or no sensible sum of money (more than a hundred million
// yuan), cash short of the fee and the late fee. An empty cash box is 0. nullopt when the amounts
// pass.
std::optional<PaymentRefusal> checkPaymentBoxes(const PaymentBoxes& boxes, Fen lateFee);

// The amount of a fee or cash box that passed checkPaymentBoxes (0 for an empty cash box).
Fen typedAmount(const QString& box);

} // namespace vt
