/*
 * Lets the styled delegate paint the cell, then draws lines over it from the border flags of the
 * merged area's first cell. Right and bottom rules are single lines on the cell's own edge; left
 * and top rules are walked piece by piece, because several neighbours can adjoin one merged area.
 * Borders come from the model's sheet and pixel positions from the view, so both must show the
 * same grid.
 */
#include "ui/grid/sheet_delegate.h"

#include "ui/grid/sheet_model.h"
#include "ui/grid/sheet_style.h"

#include <QPainter>
#include <QTableView>

namespace vt {

SheetDelegate::SheetDelegate(SheetModel* model, QTableView* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {}

void SheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const Sheet& sheet = model_->sheet();
    // In source mode the model's sheet has no rows, so every cell stops here and gets no rules.
    if (!index.isValid() || index.row() >= sheet.rows() || index.column() >= sheet.columns())
        return;
    const SheetSpan a = sheetArea(sheet, index.row() + 1, index.column() + 1);
    const int borders = sheet.cell(a.row, a.column).borders;
    if (borders == 0)
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // On screen the rules take the text colour, so that they show on any background.
    painter->setPen(QPen(option.palette.color(QPalette::Text), 0));
    if (borders & BorderRight)
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (borders & BorderBottom)
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    // Left rule, row by row: where the area to the left rules its right side, it is drawn there.
    if (borders & BorderLeft) {
        for (int row = a.row; row < a.row + a.rows && row <= sheet.rows(); ++row) {
            if (a.column > 1 && (areaBorders(sheet, row, a.column - 1) & BorderRight))
                continue;
            // The rectangle covers the whole merged area, so each row's piece takes its place from
            // the view.
            const int top = a.rows == 1 ? r.top() : view_->rowViewportPosition(row - 1);
            const int height = a.rows == 1 ? r.height() : view_->rowHeight(row - 1);
            painter->drawLine(r.left(), top, r.left(), top + height - 1);
        }
    }
    if (borders & BorderTop) {
        for (int column = a.column; column < a.column + a.columns && column <= sheet.columns();
             ++column) {
            // Over columns 2 and 3, the cell above column 2 may already rule the seam; then only
            // column 3's piece is drawn.
            if (a.row > 1 && (areaBorders(sheet, a.row - 1, column) & BorderBottom))
                continue;
            const int left = a.columns == 1 ? r.left() : view_->columnViewportPosition(column - 1);
            const int width = a.columns == 1 ? r.width() : view_->columnWidth(column - 1);
            painter->drawLine(left, r.top(), left + width - 1, r.top());
        }
    }
    painter->restore();
}

} // namespace vt
