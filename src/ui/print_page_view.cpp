/*
 * Shows a print table's pages as one tall column of sheets that the scroll bars move through. The
 * table gives the page size and count, pagePixels and pageStep turn them into screen distances,
 * and both the scroll ranges and the painting work from these. The table is borrowed, so whoever
 * changes its page setup must call tableChanged, or the ranges stay at the old layout.
 */
#include "ui/print_page_view.h"

#include "reports/print_table.h"
#include "ui/print_table_painter.h"

#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace vt {

namespace {

// Space around and between the pages, in pixels.
constexpr int kGap = 12;
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;

} // namespace

PrintPageView::PrintPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PrintPageView::setTable(const PrintTable* table) {
    table_ = table;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void PrintPageView::tableChanged() {
    updateScrollBars();
    viewport()->update();
}

void PrintPageView::setZoomPercent(int percent) {
    percent = qBound(kMinZoom, percent, kMaxZoom);
    if (percent == zoomPercent_)
        return;
    // The page in view stays in view.
    const double v = verticalScrollBar()->value();
    // At least 1, so that a column that fits the viewport divides 0 by 1. The fraction must be
    // taken before updateScrollBars changes the range: 500 of 2000 is 0.25, which becomes 575 of
    // 2300.
    const double maxBefore = qMax(1, verticalScrollBar()->maximum());
    const double at = v / maxBefore;
    zoomPercent_ = percent;
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::lround(at * verticalScrollBar()->maximum())));
    viewport()->update();
}

QSizeF PrintPageView::pagePixels() const {
    if (!table_)
        return {};
    const QSize page = table_->pageSize();
    // The paper's tenths of a millimetre at the screen's resolution and the zoom.
    const double scale = zoomPercent_ / 100.0 / 254.0;
    // At 96 dpi and 100 percent, paper 2100 wide gives 2100 * 96 / 254, about 794 pixels.
    return QSizeF(page.width() * logicalDpiX() * scale, page.height() * logicalDpiY() * scale);
}

double PrintPageView::pageStep() const {
    return pagePixels().height() + kGap;
}

int PrintPageView::firstVisiblePage() const {
    if (!table_ || pageStep() <= 0)
        return 0;
    // Page i ends at (i + 1) * step, so with a step of 1000 a scroll value of 1500 gives page 1,
    // which spans 1012 to 2000.
    const int index = int((verticalScrollBar()->value()) / pageStep());
    return qBound(0, index, qMax(0, table_->pageCount() - 1));
}

void PrintPageView::scrollToPage(int index) {
    verticalScrollBar()->setValue(int(std::lround(qMax(0, index) * pageStep())));
}

void PrintPageView::updateScrollBars() {
    if (!table_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const QSizeF page = pagePixels();
    const double total = table_->pageCount() * pageStep() + kGap;
    const QSize area = viewport()->size();
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setPageStep(area.width());
    // Three pages at a step of 1000 make 3012 with the gap under the last; an area 700 high leaves
    // a range of 0 to 2312.
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(total)) - area.height()));
    horizontalScrollBar()->setRange(
        0, qMax(0, int(std::ceil(page.width())) + 2 * kGap - area.width()));
}

void PrintPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PrintPageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
    firstPainted_ = lastPainted_ = -1;
    if (!table_ || table_->pageCount() == 0)
        return;
    const QSizeF page = pagePixels();
    const double step = pageStep();
    const double top = verticalScrollBar()->value();
    const double left = qMax(double(kGap), (viewport()->width() - page.width()) / 2) -
                        horizontalScrollBar()->value();
    // The gap is taken off so that a page whose paper has just scrolled out still gets its shadow
    // painted, which reaches 3 pixels lower.
    const int first = qMax(0, int((top - kGap) / step));
    for (int i = first; i < table_->pageCount(); ++i) {
        const double y = kGap + i * step - top;
        if (y > viewport()->height())
            break;
        const QRectF paper(left, y, page.width(), page.height());
        painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(paper, Qt::white);
        paintPrintTablePage(painter, *table_, i, paper);
        if (firstPainted_ < 0)
            firstPainted_ = i;
        lastPainted_ = i;
    }
}

} // namespace vt
