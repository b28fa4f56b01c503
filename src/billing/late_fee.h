#pragma once

#include "platform/fen.h"
#include "store/ledger_record.h"

#include <QDateTime>
#include <QString>

namespace vt {

class TableEngine;
struct Session;

// The late fee of a ledger record at `now`: 1 % a day on the carried arrears from the last
// payment day and on each of the six charges from the day after its deadline.
struct LateFee {
    Fen fee;             // the exact sum of the terms, rounded to the fen once
    QString explanation; // one line per term above nothing, the oldest charge on top
};

// Computes the late fee of ledger record `record` (nothing when the handle stands on no customer,
// standOn), stores it as the session's current late fee and returns it with its explanation.
// Writes nothing to the ledger; the ledger is current at the record's number afterwards.
LateFee computeLateFee(Session& session, const LedgerRecord& record, const QDateTime& now);
// The late fee of the record the engine stands on, for a walk that positions the ledger itself
// (the batch settlement); nothing when it stands on none. Stores nothing.
LateFee readLateFee(const TableEngine& engine, const QDateTime& now);

// The balloon hint of the late-fee explanation label while it shows a fee.
inline const QString kLateFeeExplanationHint =
    QStringLiteral("滞纳金的计算依据可参照本户抄表记录\r\n欠费金额X百分比X逾期天数等于滞纳金");

} // namespace vt
