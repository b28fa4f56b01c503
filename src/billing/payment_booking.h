#pragma once

#include "platform/fen.h"
#include "store/record_table.h"

#include <QDateTime>
#include <QString>

namespace vt {

// The record changes a payment shares with the batch settlement, on the engine's current
// ledger record. Both run inside the caller's step.

// The booking: `fee` into the year, month and day totals, `lateFee` into the month and day
// late-fee totals, the balance and the carried arrears set to `newBalance`, the payment day
// (today) and the role. The day and month totals restart with a new day or month.
bool bookPayment(TableEngine& engine, const QString& role, Fen fee, Fen newBalance, Fen lateFee,
                 const QDateTime& now);

// The clearing: the late fee into the year's late-fee total, the six charges, their deadlines and
// the gas loss cleared, the meter value and billing period moved on; then the rule of 41 "-"
// appended to the reading record, always when `separatorAlways`, else only to a record that is
// not empty.
bool clearCharges(TableEngine& engine, Fen lateFee, bool separatorAlways);

// The rule of 41 "-" under every journal entry and between the reading record's payments.
inline const QString kPaymentRule = QStringLiteral("-----------------------------------------");

} // namespace vt
