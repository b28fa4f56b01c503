#pragma once

#include <QStyledItemDelegate>

class QTableView;

namespace vt {

class SheetModel;

// Paints a grid cell as the styled delegate does (text, font, colours and alignment from the
// model's roles) and adds the border rules the sheet gives the cell or its merged area. Where two
// areas share a rule it is drawn once: a cell's right and bottom rules lie on its own last pixel;
// its left and top rules are drawn only where the neighbour does not already rule that seam.
class SheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SheetDelegate(SheetModel* model, QTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    SheetModel* model_;
    QTableView* view_;
};

} // namespace vt
