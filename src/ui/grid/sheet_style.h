#pragma once

#include "sheet/sheet.h"

#include <QColor>
#include <QFont>

namespace vt {

// How a sheet's cell formats become Qt fonts, colours and areas; shared by the model, the view's
// delegate and the painter, so that the screen and the printed page agree.

// A font size of one sheet unit is 0.3 points: the receipt title's 60 is 18 points.
inline constexpr double kPointsPerFontUnit = 0.3;
// Border rules are drawn black.
inline const QColor kBorderColour = QColor(0, 0, 0);

// The merged area that holds the cell, or the cell alone as a 1 × 1 area (1-based).
SheetSpan sheetArea(const Sheet& sheet, int row, int column);
// The border sides of the area that holds the cell: its anchor's bitmask.
int areaBorders(const Sheet& sheet, int row, int column);
// `base` with the cell's own size (when it sets one, times `fontScale`) and weight.
QFont sheetCellFont(const SheetCell& cell, const QFont& base, double fontScale = 1.0);
// The sum of the column widths (rows: of the row heights from..to, 1-based, inclusive).
qint64 sheetWidth(const Sheet& sheet);
qint64 sheetHeight(const Sheet& sheet, int fromRow, int toRow);

} // namespace vt
