#pragma once

#include "sheet/sheet.h"
#include "sheet/sheet_source.h"

#include <QAbstractTableModel>
#include <memory>

namespace vt {

// A Qt table model over a Sheet: texts, alignment, colours and fonts come straight from the
// sheet's cells (no item objects, nothing kept per cell beyond the sheet itself), so that lists of
// a hundred thousand rows stay quick. Model rows and columns are 0-based; the sheet's are 1-based.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);

    const Sheet& sheet() const { return sheet_; }
    // Replaces the whole sheet (a model reset: views take the new spans and sizes).
    void setSheet(const Sheet& sheet);
    void setSheet(Sheet&& sheet);

    // Shows the texts of `source` instead of a sheet's cells, asking only for the cells in view
    // (lists too long to lay out as a Sheet). Every cell takes the format of `cellFormat` and the
    // model's sheet keeps only the column widths (the source's column count) and no cells; the
    // headings come from the source. Edits of editable cells go to the source. A later setSheet
    // ends the source mode.
    void setSource(std::shared_ptr<SheetSource> source, const SheetCell& cellFormat,
                   const QList<int>& columnWidths);
    SheetSource* source() const { return source_.get(); }
    std::shared_ptr<SheetSource> sharedSource() const { return source_; }
    // The column widths in source mode (sheet units).
    void setColumnWidths(const QList<int>& widths);
    // Tells the views that the source's cells (and perhaps its row count) changed.
    void sourceChanged();

    // Changes one cell of the sheet (1-based) and tells the views.
    void setCell(int row, int column, const SheetCell& cell);
    void setText(int row, int column, const QString& text);
    void setTextColour(int row, int column, std::optional<int> bgr);

    // Multiplies the font sizes that cells set (the view's zoom; cells without a size of their own
    // take the view's font); 1 by default.
    void setFontScale(double scale);
    double fontScale() const { return fontScale_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only editable cells take a new text (EditRole or DisplayRole).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void cellChanged(int row, int column);

    Sheet sheet_;
    std::shared_ptr<SheetSource> source_;
    SheetCell sourceFormat_;
    double fontScale_ = 1.0;
};

} // namespace vt
