#pragma once

#include "sheet/sheet.h"
#include "sheet/sheet_source.h"

#include <QPersistentModelIndex>
#include <QTableView>
#include <memory>

namespace vt {

class SheetModel;

// The grid that shows a Sheet: merged cells from its spans, texts, fonts, colours and alignment
// from the model, border rules from the delegate (no grid lines of its own), no headers, word
// wrap. Section sizes are fixed and come from the sheet, never from the contents, so that long
// lists open at once.
//
// Sizing: by default the columns fill the view's width; when every row then fits, the rows are
// stretched to fill its height too (a receipt fills its area), or the row area given to them;
// otherwise they keep the columns' scale and the view scrolls. With a zoom, sheet units are tenths
// of a millimetre shown at that percentage, fonts included.
//
// Accessibility: every cell's text is its accessible name (QTableView's table interface over the
// model); the owner gives the view its accessible name.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    SheetModel* sheetModel() const { return model_; }
    const Sheet& sheet() const;
    void setSheet(const Sheet& sheet);
    // Shows a source's texts (SheetModel::setSource): all rows one height, any number of them.
    void setSource(std::shared_ptr<SheetSource> source, const SheetCell& cellFormat,
                   const QList<int>& columnWidths);

    // Columns fill the width (the default).
    void setFitToWidth();
    // Shows the sheet at `percent` of its size in tenths of a millimetre; scrolls both ways.
    void setZoomPercent(int percent);
    // The zoom in percent, or 0 while the columns fill the width.
    int zoomPercent() const { return zoomPercent_; }
    // While the columns fill the width, the rows fill the top `pixels` of the view, its frame
    // included (stretched or pressed together, never scrolled), and leave the rest of it empty
    // for what lies over it; 0 (the default) gives them the whole height as described above.
    void setRowAreaHeight(int pixels);
    int rowAreaHeight() const { return rowAreaHeight_; }

    // The current cell, 1-based; 0 when there is none.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    using QTableView::edit; // starts an edit in a cell (the protected overload below tracks it)

Q_SIGNALS:
    // The current cell moved (1-based).
    void currentCellChanged(int row, int column);
    // An edit was committed (Enter, or a click elsewhere) in the cell (1-based); `text` is the
    // cell's new text. An edit left with Escape reports nothing.
    void editingFinished(int row, int column, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected Q_SLOTS:
    void commitData(QWidget* editor) override;

private:
    void sheetReset();
    void applySpans();
    void applySizes();
    void applyFitSizes(double width, double height);
    void applyZoomSizes();
    void applySourceSizes();

    SheetModel* model_;
    QFont baseFont_;
    int zoomPercent_ = 0;
    int rowAreaHeight_ = 0;
    QPersistentModelIndex editing_;
};

} // namespace vt
