#include "ui/grid/sheet_model.h"

#include "ui/colors.h"
#include "ui/grid/sheet_style.h"

#include <QBrush>
#include <QFont>

namespace vt {

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetModel::setSheet(const Sheet& sheet) {
    beginResetModel();
    sheet_ = sheet;
    endResetModel();
}

void SheetModel::setSheet(Sheet&& sheet) {
    beginResetModel();
    sheet_ = std::move(sheet);
    endResetModel();
}

void SheetModel::setCell(int row, int column, const SheetCell& cell) {
    sheet_.cell(row, column) = cell;
    cellChanged(row, column);
}

void SheetModel::setText(int row, int column, const QString& text) {
    sheet_.setText(row, column, text);
    cellChanged(row, column);
}

void SheetModel::setTextColour(int row, int column, std::optional<int> bgr) {
    sheet_.cell(row, column).textColour = bgr;
    cellChanged(row, column);
}

void SheetModel::setFontScale(double scale) {
    if (scale <= 0 || scale == fontScale_)
        return;
    fontScale_ = scale;
    if (sheet_.rows() > 0 && sheet_.columns() > 0)
        Q_EMIT dataChanged(index(0, 0), index(sheet_.rows() - 1, sheet_.columns() - 1),
                           {Qt::FontRole});
}

void SheetModel::cellChanged(int row, int column) {
    const QModelIndex i = index(row - 1, column - 1);
    Q_EMIT dataChanged(i, i);
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sheet_.rows();
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sheet_.columns();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= sheet_.rows() || index.column() >= sheet_.columns())
        return {};
    const SheetCell& cell = sheet_.cell(index.row() + 1, index.column() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        return cell.alignment;
    case Qt::ForegroundRole:
        return cell.textColour ? QVariant(QBrush(colorFromBgr(*cell.textColour))) : QVariant();
    case Qt::BackgroundRole:
        return cell.background ? QVariant(QBrush(colorFromBgr(*cell.background))) : QVariant();
    case Qt::FontRole:
        // Only what the cell sets: the view's own font fills in the rest.
        if (cell.fontSize <= 0 && !cell.bold)
            return {};
        return sheetCellFont(cell, QFont(), fontScale_);
    default:
        return {};
    }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    SheetCell& cell = sheet_.cell(index.row() + 1, index.column() + 1);
    if (!cell.editable)
        return false;
    cell.text = value.toString();
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (sheet_.cell(index.row() + 1, index.column() + 1).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace vt
