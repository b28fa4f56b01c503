/*
 * Stores a table's cells in one flat list, row after row, and finds the merged area that covers a
 * cell. Callers count rows and columns from 1, the list from 0, so cell() shifts both. Merges lie
 * in a list of their own, which resizing does not touch.
 */
#include "sheet/sheet.h"

namespace vt {

Sheet::Sheet(int rows, int columns) {
    resize(rows, columns);
}

void Sheet::resize(int rows, int columns) {
    rows = qMax(0, rows);
    columns = qMax(0, columns);
    QList<SheetCell> cells(qsizetype(rows) * columns);
    // A cell's index depends on the column count: going from 3 to 4 columns, r 1, c 0 moves from
    // index 3 to 4. So columns_ must keep the old count until the copy is done.
    for (int r = 0; r < qMin(rows, rows_); ++r)
        for (int c = 0; c < qMin(columns, columns_); ++c)
            cells[qsizetype(r) * columns + c] = cells_[qsizetype(r) * columns_ + c];
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    columnWidths.resize(columns, kDefaultColumnWidth);
    rowHeights.resize(rows, kDefaultRowHeight);
}

void Sheet::clearCells() {
    for (SheetCell& c : cells_)
        c = SheetCell();
}

SheetCell& Sheet::cell(int row, int column) {
    Q_ASSERT(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    return cells_[qsizetype(row - 1) * columns_ + (column - 1)];
}

const SheetCell& Sheet::cell(int row, int column) const {
    Q_ASSERT(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    return cells_[qsizetype(row - 1) * columns_ + (column - 1)];
}

void Sheet::merge(int row, int column, int rows, int columns) {
    spans.removeIf([&](const SheetSpan& s) { return s.row == row && s.column == column; });
    spans << SheetSpan{row, column, rows, columns};
}

std::optional<SheetSpan> Sheet::spanAt(int row, int column) const {
    for (const SheetSpan& s : spans) {
        if (row >= s.row && row < s.row + s.rows && column >= s.column &&
            column < s.column + s.columns)
            return s;
    }
    return std::nullopt;
}

} // namespace vt
