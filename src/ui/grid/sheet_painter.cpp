/*
 * Turns sheet units into device positions and draws a range of rows in three passes, backgrounds,
 * texts and rules, so that no neighbour's background covers a text or a rule. The range is clamped
 * and checked for size first; then PageGrid fixes the column and row edges and areasInRange lists
 * the areas that the passes share. A merged area cut by the range keeps its full rectangle for
 * text layout and is clipped to the part inside.
 */
#include "ui/grid/sheet_painter.h"

#include "ui/colors.h"
#include "ui/grid/sheet_style.h"

#include <QPaintDevice>
#include <QPainter>
#include <vector>

namespace vt {

namespace {

// Where the columns and the rows of the drawn range lie on the device.
class PageGrid {
public:
    // Each edge list has one entry more than its columns or rows, the last being the far edge. The
    // total width and height are divisors, so the caller must have ruled out zero. Three columns
    // of 100 units in 600 pixels give a unitX_ of 2 and edges 0, 200, 400 and 600 pixels from the
    // left.
    PageGrid(const Sheet& sheet, int firstRow, int lastRow, const QRectF& inner)
        : sheet_(sheet), firstRow_(firstRow), lastRow_(lastRow) {
        unitX_ = inner.width() / double(sheetWidth(sheet));
        unitY_ = inner.height() / double(sheetHeight(sheet, firstRow, lastRow));
        xs_.reserve(sheet.columns() + 1);
        double x = inner.left();
        xs_.push_back(x);
        for (int c = 1; c <= sheet.columns(); ++c)
            xs_.push_back(x += qMax(0, sheet.columnWidths.at(c - 1)) * unitX_);
        double y = inner.top();
        ys_.push_back(y);
        for (int r = firstRow; r <= lastRow; ++r)
            ys_.push_back(y += qMax(0, sheet.rowHeights.at(r - 1)) * unitY_);
    }

    double unit() const { return qMin(unitX_, unitY_); }
    double x(int column) const { return xs_.at(qBound(1, column, int(xs_.size())) - 1); }
    // The top of a row; rows outside the range lie above or below it.
    double y(int row) const {
        // Merges cut by the range need these rows. With rows 5 to 7 drawn, y(3) lies above row 5
        // by the heights of rows 3 and 4, while y(8) is still in the list as the bottom edge.
        if (row < firstRow_)
            return ys_.front() - double(sheetHeight(sheet_, row, firstRow_ - 1)) * unitY_;
        if (row > lastRow_ + 1)
            return ys_.back() + double(sheetHeight(sheet_, lastRow_ + 1, row - 1)) * unitY_;
        return ys_.at(row - firstRow_);
    }
    QRectF rect(const SheetSpan& a) const {
        return QRectF(QPointF(x(a.column), y(a.row)),
                      QPointF(x(a.column + a.columns), y(a.row + a.rows)));
    }
    QRectF range() const {
        return QRectF(QPointF(xs_.front(), ys_.front()), QPointF(xs_.back(), ys_.back()));
    }

private:
    const Sheet& sheet_;
    int firstRow_;
    int lastRow_;
    double unitX_ = 0;
    double unitY_ = 0;
    std::vector<double> xs_;
    std::vector<double> ys_;
};

// The areas that draw something in the range: every anchor inside it, and the merges that
// reach into it from above.
std::vector<SheetSpan> areasInRange(const Sheet& sheet, int firstRow, int lastRow) {
    std::vector<SheetSpan> areas;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 1; c <= sheet.columns(); ++c) {
            SheetSpan a = sheetArea(sheet, r, c);
            a.columns = qMin(a.columns, sheet.columns() - a.column + 1);
            a.rows = qMin(a.rows, sheet.rows() - a.row + 1);
            const bool anchor = a.row == r && a.column == c;
            // A merge from above is taken once, at its own column on the first drawn row: one
            // anchored at row 3 and four rows high is listed at row 5 when rows 5 to 8 are drawn,
            // and not again at row 6.
            const bool reachesIn = r == firstRow && c == a.column && a.row < firstRow;
            if (anchor || reachesIn)
                areas.push_back(a);
        }
    }
    return areas;
}

// Goes from points to sheet units, to pixels, and back to points for this device: 50 units at 2
// pixels each make 100 pixels, which is 12 points at 600 dpi. The floor keeps the size above zero,
// as QFont requires.
QFont deviceFont(const SheetCell& cell, double unit, const QPaintDevice* device) {
    QFont font = sheetCellFont(cell, QFont());
    const double units = font.pointSizeF() / kPointsPerFontUnit;
    const double pixels = units * unit;
    font.setPointSizeF(qMax(0.5, pixels * 72.0 / device->logicalDpiY()));
    return font;
}

void drawBorders(QPainter& painter, const SheetSpan& a, int borders, const QRectF& r, int firstRow,
                 int lastRow) {
    const double top = r.top(), bottom = r.bottom();
    // An edge made by the range's cut is not the area's own, so it gets no rule: rows 3 to 6 drawn
    // from row 5 on have a bottom rule but no top one.
    const bool topInside = a.row >= firstRow;
    const bool bottomInside = a.row + a.rows - 1 <= lastRow;
    if ((borders & BorderTop) && topInside)
        painter.drawLine(QPointF(r.left(), top), QPointF(r.right(), top));
    if ((borders & BorderBottom) && bottomInside)
        painter.drawLine(QPointF(r.left(), bottom), QPointF(r.right(), bottom));
    if (borders & BorderLeft)
        painter.drawLine(QPointF(r.left(), top), QPointF(r.left(), bottom));
    if (borders & BorderRight)
        painter.drawLine(QPointF(r.right(), top), QPointF(r.right(), bottom));
}

} // namespace

void paintSheet(QPainter& painter, const Sheet& sheet, const QRectF& target) {
    paintSheetRows(painter, sheet, 1, sheet.rows(), target);
}

void paintSheetRows(QPainter& painter, const Sheet& sheet, int firstRow, int lastRow,
                    const QRectF& target) {
    firstRow = qMax(1, firstRow);
    lastRow = qMin(lastRow, sheet.rows());
    if (firstRow > lastRow || sheet.columns() == 0 || sheetWidth(sheet) <= 0 ||
        sheetHeight(sheet, firstRow, lastRow) <= 0 || target.isEmpty())
        return;

    // The outer rules lie inside the target: the grid is inset by half a rule.
    const double roughUnit = qMin(target.width() / double(sheetWidth(sheet)),
                                  target.height() / double(sheetHeight(sheet, firstRow, lastRow)));
    // The inset needs the rule before the grid and its exact scale exist, so the thickness comes
    // from the full target, with a minimum of 1.
    const double rule = qMax(1.0, kRuleWidthUnits * roughUnit);
    const PageGrid grid(sheet, firstRow, lastRow,
                        target.adjusted(rule / 2, rule / 2, -rule / 2, -rule / 2));
    const QRectF range = grid.range();
    const std::vector<SheetSpan> areas = areasInRange(sheet, firstRow, lastRow);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const SheetSpan& a : areas) {
        const SheetCell& cell = sheet.cell(a.row, a.column);
        if (cell.background)
            painter.fillRect(grid.rect(a).intersected(range), colorFromBgr(*cell.background));
    }
    const double padding = 10 * grid.unit();
    for (const SheetSpan& a : areas) {
        const SheetCell& cell = sheet.cell(a.row, a.column);
        if (cell.text.isEmpty())
            continue;
        const QRectF r = grid.rect(a);
        painter.setClipRect(r.intersected(range));
        painter.setFont(deviceFont(cell, grid.unit(), painter.device()));
        painter.setPen(cell.textColour ? colorFromBgr(*cell.textColour) : QColor(Qt::black));
        painter.drawText(r.adjusted(padding, 0, -padding, 0), cell.alignment | Qt::TextWordWrap,
                         cell.text);
    }
    // The clip still holds the last text's cell and would cut off the rules elsewhere.
    painter.setClipping(false);
    // Square caps reach half a rule past each end, so that rules meeting at a corner leave no
    // notch.
    QPen pen(kBorderColour, rule, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const SheetSpan& a : areas) {
        const int borders = sheet.cell(a.row, a.column).borders;
        if (borders != 0)
            drawBorders(painter, a, borders, grid.rect(a).intersected(range), firstRow, lastRow);
    }
    painter.restore();
}

} // namespace vt
