/*
 * Resolves the area, borders and font of a cell and adds up widths and heights. areaBorders goes
 * through sheetArea, so each cell of a merged area reports its anchor's borders.
 */
#include "ui/grid/sheet_style.h"

namespace vt {

SheetSpan sheetArea(const Sheet& sheet, int row, int column) {
    if (sheet.spans.isEmpty())
        return SheetSpan{row, column, 1, 1};
    return sheet.spanAt(row, column).value_or(SheetSpan{row, column, 1, 1});
}

int areaBorders(const Sheet& sheet, int row, int column) {
    const SheetSpan area = sheetArea(sheet, row, column);
    return sheet.cell(area.row, area.column).borders;
}

QFont sheetCellFont(const SheetCell& cell, const QFont& base, double fontScale) {
    QFont font = base;
    if (!cell.fontName.isEmpty())
        font.setFamily(cell.fontName);
    // A size of 0 or less keeps the base size; 40 at scale 0.5 gives 6 points.
    if (cell.fontSize > 0)
        font.setPointSizeF(qMax(1.0, cell.fontSize * kPointsPerFontUnit * fontScale));
    if (cell.bold)
        font.setBold(true);
    return font;
}

qint64 sheetWidth(const Sheet& sheet) {
    qint64 total = 0;
    for (int w : sheet.columnWidths)
        total += qMax(0, w);
    return total;
}

qint64 sheetHeight(const Sheet& sheet, int fromRow, int toRow) {
    qint64 total = 0;
    // Clamped to existing rows: 0 to 99 of five sums rows 1 to 5.
    for (int r = qMax(1, fromRow); r <= qMin(toRow, sheet.rows()); ++r)
        total += qMax(0, sheet.rowHeights.at(r - 1));
    return total;
}

} // namespace vt
