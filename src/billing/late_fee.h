#pragma once

#include "platform/fen.h"

#include <QDateTime>
#include <QString>

namespace vt {

struct Session;

// The late fee of the ledger's current record at `now`: 1 % a day on the carried arrears from the
// last payment day and on each of the six charges from the day after its deadline.
struct LateFee {
    Fen fee;             // the exact sum of the terms, rounded to the fen once
    QString explanation; // one line per term above nothing, the oldest charge on top
};

// Computes the late fee of the current record (nothing when there is none), stores it as the
// session's current late fee and returns it with its explanation. Writes nothing to the ledger.
LateFee computeLateFee(Session& session, const QDateTime& now);

// The balloon hint of the late-fee explanation label while it shows a fee.
inline const QString kLateFeeExplanationHint =
    QStringLiteral("滞纳金的计算依据可参照本户抄表记录\r\n欠费金额X百分比X逾期天数等于滞纳金");

} // namespace vt
