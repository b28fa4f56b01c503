#pragma once

#include "sheet/sheet.h"

#include <QRectF>

class QPainter;

namespace vt {

// Draws the whole sheet into `target`: the columns fill its width and the rows its height; texts,
// fonts, colours, merged cells and border rules scale with it (fonts with the smaller of the two
// factors). The printed page is drawn by the same code, so a printed receipt looks like the screen.
void paintSheet(QPainter& painter, const Sheet& sheet, const QRectF& target);

// Draws rows firstRow..lastRow (1-based, inclusive) alone, filling `target` likewise; a merged
// area cut by the range shows the part inside it. Printing draws a page at a time with it.
void paintSheetRows(QPainter& painter, const Sheet& sheet, int firstRow, int lastRow,
                    const QRectF& target);

// The width of a border rule, in sheet units (0.2 mm on a page in tenths of a millimetre).
inline constexpr double kRuleWidthUnits = 2.0;

} // namespace vt
