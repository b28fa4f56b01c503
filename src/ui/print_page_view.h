#pragma once

#include <QAbstractScrollArea>

namespace vt {

class PrintTable;

// The pages of a print table one under the other, at a zoom in percent of their paper size.
// Only the pages in view are drawn, each when it comes into view, so that a table of thousands
// of pages shows its first page at once.
class PrintPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PrintPageView(QWidget* parent = nullptr);

    // The table to show (not owned; nullptr shows nothing). Scrolls back to the first page.
    void setTable(const PrintTable* table);
    // Redraws after a change of the table's fonts or page setup (the page count may change).
    void tableChanged();

    int zoomPercent() const { return zoomPercent_; }
    void setZoomPercent(int percent);

    // The pages drawn by the last paint (0-based, first and last); -1 when none was drawn.
    int firstPainted() const { return firstPainted_; }
    int lastPainted() const { return lastPainted_; }
    // The first page in view (0-based).
    int firstVisiblePage() const;
    void scrollToPage(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF pagePixels() const;
    double pageStep() const;
    void updateScrollBars();

    const PrintTable* table_ = nullptr;
    int zoomPercent_ = 100;
    int firstPainted_ = -1;
    int lastPainted_ = -1;
};

} // namespace vt
