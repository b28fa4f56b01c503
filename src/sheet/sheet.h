#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vt {

// A laid-out table as the grid shows and prints it: cell texts, merged cells, column widths, row
// heights, borders, per-cell alignment, colours and fonts. The core fills it; the grid component
// (ui/grid) draws it on screen and on the printed page. Rows and columns are 1-based.
struct SheetCell {
    QString text;
    // Qt::Alignment flags as an int; the default is centred.
    int alignment = 0x0084; // Qt::AlignCenter
    // 24-bit BGR colours; none = the grid's own.
    std::optional<int> textColour;
    std::optional<int> background;
    // Font size in sheet units (0 = the grid's default font); the grid draws size × 0.3 points,
    // so the receipt title's 60 is 18 points.
    int fontSize = 0;
    // Font family; empty = the grid's own.
    QString fontName;
    bool bold = false;
    // Border sides drawn around the cell, or around its merged area when it is the anchor of one:
    // a bitmask of SheetBorder values; 0 = none.
    int borders = 0;
    // The clerk may type into the cell (the grid then reports the finished edit).
    bool editable = false;
};

enum SheetBorder : int {
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8, // border code 8: a rule under the cell
    BorderBox = 15,   // the default border: all four sides
};

struct SheetSpan {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;

    friend bool operator==(const SheetSpan&, const SheetSpan&) = default;
};

class Sheet {
public:
    Sheet() = default;
    Sheet(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Resizes, keeping what fits; new cells are empty, new widths and heights take the defaults.
    void resize(int rows, int columns);
    // Empties every cell (texts and formats); widths, heights and spans stay.
    void clearCells();

    SheetCell& cell(int row, int column);
    const SheetCell& cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text; }
    void setText(int row, int column, const QString& text) { cell(row, column).text = text; }

    // Lengths in sheet units: the grid scales them so that the sheet fills the width it is
    // given (the screen area, or the printed page's width).
    QList<int> columnWidths;
    QList<int> rowHeights;
    QList<SheetSpan> spans;
    // Fixed header rows and columns: they head every printed page (rows) and stay in view in the
    // grids that scroll.
    int headerRows = 0;
    int headerColumns = 0;
    // Adds a merge; a later merge over the same anchor replaces the earlier one.
    void merge(int row, int column, int rows, int columns);
    // The merge whose area holds the cell, if any.
    std::optional<SheetSpan> spanAt(int row, int column) const;

    static constexpr int kDefaultColumnWidth = 280;
    static constexpr int kDefaultRowHeight = 70;

private:
    int rows_ = 0;
    int columns_ = 0;
    QList<SheetCell> cells_; // row by row
};

} // namespace vt
