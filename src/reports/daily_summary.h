#pragma once

#include "sheet/walk_progress.h"

#include <QDate>
#include <QString>

namespace vt {

struct Session;

// "本日小结": the payments of `today`, one line per customer whose last payment day is `today`
// (with that day's totals and the role that took the last payment), then the subtotals of the
// three roles and the grand total. Reads the ledger only; the ledger goes back to the return
// position afterwards. Returns the report text.
QString dailySummary(Session& session, const QDate& today, const WalkProgress& progress = {});

} // namespace vt
