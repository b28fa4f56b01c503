#pragma once

#include "reports/sheet.h"

#include <QDate>
#include <QString>

namespace vt {

struct Session;

// The 12 × 7 layout that the fee preview and the receipt share: column widths, row heights,
// merges (all but the billing-period merge (3, 6, 1, 2), which the texts add), the title style
// and the borders. Every cell centred.
Sheet billSheetLayout();

// The fee preview of the ledger's current record with the current late fee; with no current
// record, its labels with empty values. Every cell takes `textColour` (BGR). The two search
// cells (3, 2) and (4, 2) are editable.
Sheet feePreviewSheet(Session& session, const QDate& today, int textColour);

// The search hints in (3, 2) and (4, 2), in the light grey hint colour.
void putSearchHints(Sheet& sheet);
inline const QString kNameSearchHint = QStringLiteral("小提示:本栏具有查找功能");
inline const QString kNumberSearchHint = QStringLiteral("本栏有查找功能");
inline constexpr int kSearchHintColour = 12632256;

// A village item was clicked: the value cells emptied, the hints back.
void blankPreviewValues(Sheet& sheet);

} // namespace vt
