/*
 * Answers the views from one of two stores: the sheet's own cells, or a source's texts under one
 * shared format. A non-null source_ decides the mode for sizes, data, flags and edits alike, which
 * is why the calls that switch it do so between beginResetModel and endResetModel. Single-cell
 * changes and accepted edits write first and then emit dataChanged, so a view that asks again at
 * once reads the new value.
 */
#include "ui/grid/sheet_model.h"

#include "ui/colors.h"
#include "ui/grid/sheet_style.h"

#include <QBrush>
#include <QFont>

namespace vt {

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetModel::setSheet(const Sheet& sheet) {
    beginResetModel();
    // Dropped inside the reset, so that no view pairs the new sheet's cells with the old source's
    // row count.
    source_.reset();
    sheet_ = sheet;
    endResetModel();
}

void SheetModel::setSheet(Sheet&& sheet) {
    beginResetModel();
    source_.reset();
    sheet_ = std::move(sheet);
    endResetModel();
}

void SheetModel::setSource(std::shared_ptr<SheetSource> source, const SheetCell& cellFormat,
                           const QList<int>& columnWidths) {
    beginResetModel();
    source_ = std::move(source);
    sourceFormat_ = cellFormat;
    // A null source gives zero columns and leaves the model in sheet mode with nothing to show.
    sheet_ = Sheet(0, source_ ? source_->columns() : 0);
    // Surplus widths are ignored and columns without one keep what the new Sheet gave them: three
    // widths for five columns set the first three.
    for (int i = 0; i < qMin(columnWidths.size(), sheet_.columnWidths.size()); ++i)
        sheet_.columnWidths[i] = columnWidths.at(i);
    endResetModel();
}

void SheetModel::setColumnWidths(const QList<int>& widths) {
    beginResetModel();
    for (int i = 0; i < qMin(widths.size(), sheet_.columnWidths.size()); ++i)
        sheet_.columnWidths[i] = widths.at(i);
    endResetModel();
}

// An empty reset is enough because no text or row count of the source is cached here: the views
// simply ask again.
void SheetModel::sourceChanged() {
    beginResetModel();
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

// Takes the sheet's 1-based position: cell (1, 1) is announced as model index (0, 0).
void SheetModel::cellChanged(int row, int column) {
    const QModelIndex i = index(row - 1, column - 1);
    Q_EMIT dataChanged(i, i);
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return source_ ? source_->rows() : sheet_.rows();
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return source_ ? source_->columns() : sheet_.columns();
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && source_)
        return orientation == Qt::Horizontal ? source_->heading(section + 1)
                                             : QVariant(section + 1);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Must come before the shared format is consulted, since sourceFormat_ has a text of its own
    // that would otherwise show in every cell.
    if (source_ && (role == Qt::DisplayRole || role == Qt::EditRole))
        return source_->text(index.row() + 1, index.column() + 1);
    const SheetCell& cell =
        source_ ? sourceFormat_ : sheet_.cell(index.row() + 1, index.column() + 1);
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
        if (cell.fontSize <= 0 && !cell.bold && cell.fontName.isEmpty())
            return {};
        return sheetCellFont(cell, QFont(), fontScale_);
    default:
        return {};
    }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // The format's flag is tested first, so a read-only list never passes an edit to its source. A
    // source that refuses the text yields false and no signal.
    if (source_) {
        if (!sourceFormat_.editable ||
            !source_->setText(index.row() + 1, index.column() + 1, value.toString()))
            return false;
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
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
    // One flag serves the whole list, and the return must come before the lookup below because the
    // sheet holds no cells in this mode.
    if (source_)
        return sourceFormat_.editable ? f | Qt::ItemIsEditable : f;
    if (sheet_.cell(index.row() + 1, index.column() + 1).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace vt
