#include "ui/grid/grid_view.h"

#include "ui/grid/sheet_delegate.h"
#include "ui/grid/sheet_model.h"
#include "ui/grid/sheet_style.h"

#include <QHash>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace vt {

namespace {

// Sizes the sections so that their edges lie at the rounded running totals: the sections fill
// `length` pixels exactly, whatever the rounding.
void fillSections(QHeaderView* header, const QList<int>& lengths, double scale) {
    double total = 0;
    int edge = 0;
    for (int i = 0; i < lengths.size(); ++i) {
        total += qMax(0, lengths.at(i)) * scale;
        const int next = int(std::lround(total));
        header->resizeSection(i, qMax(1, next - edge));
        edge = next;
    }
}

// Sizes every section to its own rounded length. The most common length becomes the default
// section size, so that only the others need a call of their own (a list of a hundred thousand
// rows of one height costs one call).
void scaleSections(QHeaderView* header, const QList<int>& lengths, double scale) {
    const auto pixels = [scale](int length) {
        return qMax(1, int(std::lround(qMax(0, length) * scale)));
    };
    QHash<int, int> counts;
    int common = lengths.isEmpty() ? 0 : lengths.first();
    for (int length : lengths) {
        const int n = ++counts[length];
        if (n > counts.value(common))
            common = length;
    }
    header->setDefaultSectionSize(pixels(common));
    for (int i = 0; i < lengths.size(); ++i)
        if (lengths.at(i) != common)
            header->resizeSection(i, pixels(lengths.at(i)));
}

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent), model_(new SheetModel(this)) {
    setModel(model_);
    setItemDelegate(new SheetDelegate(model_, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
    }
    setShowGrid(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(model_, &QAbstractItemModel::modelReset, this, &GridView::sheetReset);
}

const Sheet& GridView::sheet() const {
    return model_->sheet();
}

void GridView::setSheet(const Sheet& sheet) {
    model_->setSheet(sheet);
}

void GridView::setSource(std::shared_ptr<SheetSource> source, const SheetCell& cellFormat,
                         const QList<int>& columnWidths) {
    model_->setSource(std::move(source), cellFormat, columnWidths);
}

void GridView::setFitToWidth() {
    if (zoomPercent_ > 0)
        setFont(baseFont_);
    zoomPercent_ = 0;
    model_->setFontScale(1.0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applySizes();
}

void GridView::setZoomPercent(int percent) {
    if (zoomPercent_ == 0)
        baseFont_ = font();
    zoomPercent_ = qBound(10, percent, 1000);
    const double scale = zoomPercent_ / 100.0;
    model_->setFontScale(scale);
    QFont zoomed = baseFont_;
    if (baseFont_.pointSizeF() > 0)
        zoomed.setPointSizeF(baseFont_.pointSizeF() * scale);
    setFont(zoomed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    applySizes();
}

void GridView::setRowAreaHeight(int pixels) {
    rowAreaHeight_ = qMax(0, pixels);
    applySizes();
}

int GridView::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

int GridView::currentColumn() const {
    return currentIndex().isValid() ? currentIndex().column() + 1 : 0;
}

void GridView::setCurrentCell(int row, int column) {
    setCurrentIndex(model_->index(row - 1, column - 1));
}

void GridView::sheetReset() {
    editing_ = QPersistentModelIndex();
    applySpans();
    applySizes();
}

void GridView::applySpans() {
    clearSpans();
    const Sheet& s = sheet();
    for (const SheetSpan& span : s.spans) {
        if (span.row < 1 || span.column < 1 || span.row > s.rows() || span.column > s.columns())
            continue;
        const int rows = qMin(span.rows, s.rows() - span.row + 1);
        const int columns = qMin(span.columns, s.columns() - span.column + 1);
        if (rows > 1 || columns > 1)
            setSpan(span.row - 1, span.column - 1, rows, columns);
    }
}

void GridView::applySizes() {
    if (model_->source()) {
        applySourceSizes();
        return;
    }
    const Sheet& s = sheet();
    if (s.rows() == 0 || s.columns() == 0 || sheetWidth(s) <= 0)
        return;
    if (zoomPercent_ > 0)
        applyZoomSizes();
    else
        // The whole area inside the frame, scroll bars not taken off.
        applyFitSizes(width() - 2 * frameWidth(), height() - 2 * frameWidth());
}

void GridView::applyFitSizes(double width, double height) {
    const Sheet& s = sheet();
    const double totalWidth = double(sheetWidth(s));
    const double totalHeight = double(sheetHeight(s, 1, s.rows()));
    double scale = width / totalWidth;
    if (totalHeight > 0 && rowAreaHeight_ > 0) {
        // The rows keep to their area, whatever the columns' scale.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fillSections(horizontalHeader(), s.columnWidths, scale);
        const double area = qMin(height, double(rowAreaHeight_ - frameWidth()));
        fillSections(verticalHeader(), s.rowHeights, qMax(1.0, area) / totalHeight);
        return;
    }
    if (totalHeight > 0 && totalHeight * scale <= height) {
        // Every row fits: the rows share the whole height.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fillSections(horizontalHeader(), s.columnWidths, scale);
        fillSections(verticalHeader(), s.rowHeights, height / totalHeight);
        return;
    }
    // The rows scroll: the scroll bar takes its width off the columns.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    width -= verticalScrollBar()->sizeHint().width();
    scale = qMax(1.0, width) / totalWidth;
    fillSections(horizontalHeader(), s.columnWidths, scale);
    scaleSections(verticalHeader(), s.rowHeights, scale);
}

void GridView::applyZoomSizes() {
    const Sheet& s = sheet();
    // Tenths of a millimetre on the screen, at the zoom.
    const double scale = logicalDpiX() / 254.0 * zoomPercent_ / 100.0;
    scaleSections(horizontalHeader(), s.columnWidths, scale);
    if (!model_->source())
        scaleSections(verticalHeader(), s.rowHeights, logicalDpiY() / 254.0 * zoomPercent_ / 100.0);
}

void GridView::applySourceSizes() {
    const Sheet& s = sheet();
    if (s.columns() == 0 || sheetWidth(s) <= 0)
        return;
    // Every row of a source has the default height: one size for all of them, however many.
    if (zoomPercent_ > 0) {
        applyZoomSizes();
        verticalHeader()->setDefaultSectionSize(
            qMax(1, int(std::lround(Sheet::kDefaultRowHeight * logicalDpiY() / 254.0 *
                                    zoomPercent_ / 100.0))));
        return;
    }
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const double area = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() -
                        (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const double scale = qMax(1.0, area) / double(sheetWidth(s));
    fillSections(horizontalHeader(), s.columnWidths, scale);
    // The rows keep their height at 100 %: fitting the columns to the width says nothing about
    // how tall a line of text is.
    verticalHeader()->setDefaultSectionSize(
        qMax(1, int(std::lround(Sheet::kDefaultRowHeight * logicalDpiY() / 254.0))));
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (zoomPercent_ == 0)
        applySizes();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        Q_EMIT currentCellChanged(current.row() + 1, current.column() + 1);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTableView::edit(index, trigger, event);
    if (started)
        editing_ = index;
    return started;
}

void GridView::commitData(QWidget* editor) {
    QTableView::commitData(editor);
    if (!editing_.isValid())
        return;
    const QModelIndex index = editing_;
    editing_ = QPersistentModelIndex();
    Q_EMIT editingFinished(index.row() + 1, index.column() + 1, index.data().toString());
}

} // namespace vt
