/*
 * Lays three extra table views over a grid as its children, sharing its model, selection and
 * delegate, so a cell selected in a pane is selected in the grid. setFrozen stores the wanted
 * counts and calls sync, which copies the look and section sizes and then calls place for geometry
 * and scroll positions. Column resizes and model resets run the whole of sync, while a resize or
 * show of the grid needs only place. Linked scroll bars keep the panes aligned in between.
 */
#include "ui/frozen_panes.h"

#include "ui/grid/grid_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace vt {

// makePane reads grid_, so grid_ must stay declared before the panes. The grid needs its model,
// selection model and delegate by now, as the panes take them over here.
FrozenPanes::FrozenPanes(GridView* grid)
    : QObject(grid), grid_(grid), top_(makePane(false)), left_(makePane(true)),
      corner_(makePane(true)) {
    grid_->installEventFilter(this);
    // The links run both ways without looping, because a scroll bar given the value it already has
    // emits nothing. The corner has no link, since it shows only fixed cells.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(top_->horizontalScrollBar(), &QScrollBar::valueChanged, grid_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { sync(); });
    // The grid connected its own reset handler in its constructor, so that one runs first and sync
    // reads the new section sizes.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, [this] { sync(); });
}

QTableView* FrozenPanes::makePane(bool withHeading) {
    auto* pane = new QTableView(grid_);
    pane->setModel(grid_->model());
    pane->setSelectionModel(grid_->selectionModel());
    pane->setItemDelegate(grid_->itemDelegate());
    pane->verticalHeader()->hide();
    pane->horizontalHeader()->setVisible(withHeading);
    for (QHeaderView* header : {pane->horizontalHeader(), pane->verticalHeader()}) {
        // A header raises smaller sizes to its minimum, so the panes need the grid's minimum of 1
        // to copy narrow columns exactly.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setFocusPolicy(Qt::NoFocus);
    // The panes scroll only with the grid, never to a current cell of their own.
    pane->setAutoScroll(false);
    pane->setEditTriggers(grid_->editTriggers());
    pane->setSelectionMode(grid_->selectionMode());
    pane->setFrameShape(QFrame::NoFrame);
    pane->setShowGrid(grid_->showGrid());
    pane->setContextMenuPolicy(Qt::NoContextMenu);
    pane->hide();
    return pane;
}

void FrozenPanes::setFrozen(int rows, int columns) {
    // The counts are kept as asked and limited to the model only when used: 2 rows over a one-row
    // model fix 1, and 2 again after a reset to five rows.
    rows_ = qMax(0, rows);
    columns_ = qMax(0, columns);
    sync();
}

void FrozenPanes::sync() {
    const int modelRows = grid_->model()->rowCount();
    const int modelColumns = grid_->model()->columnCount();
    const int rows = qMin(rows_, modelRows);
    const int columns = qMin(columns_, modelColumns);
    for (QTableView* pane : {top_, left_, corner_}) {
        pane->setFont(grid_->font());
        pane->setPalette(grid_->palette());
        pane->setShowGrid(grid_->showGrid());
        pane->setAccessibleName(grid_->accessibleName());
        pane->verticalHeader()->setDefaultSectionSize(
            grid_->verticalHeader()->defaultSectionSize());
        pane->horizontalHeader()->setFixedHeight(grid_->horizontalHeader()->height());
        // All columns are copied, not just the fixed ones, because the top pane scrolls sideways
        // through the full width.
        for (int c = 0; c < modelColumns; ++c)
            pane->setColumnWidth(c, grid_->columnWidth(c));
    }
    // Rows of their own height (a sheet's) are copied for the fixed rows only.
    for (int r = 0; r < rows; ++r)
        for (QTableView* pane : {top_, corner_})
            pane->setRowHeight(r, grid_->rowHeight(r));
    top_->setVisible(rows > 0);
    left_->setVisible(columns > 0);
    corner_->setVisible(rows > 0 && columns > 0);
    place();
}

void FrozenPanes::place() {
    const QRect viewport = grid_->viewport()->geometry();
    const int headerHeight =
        grid_->horizontalHeader()->isVisible() ? grid_->horizontalHeader()->height() : 0;
    int height = 0;
    for (int r = 0; r < qMin(rows_, grid_->model()->rowCount()); ++r)
        height += grid_->rowHeight(r);
    int width = 0;
    for (int c = 0; c < qMin(columns_, grid_->model()->columnCount()); ++c)
        width += grid_->columnWidth(c);
    // Fixed rows of 300 pixels in a viewport 200 high get a pane of 200, so the panes never reach
    // over the scroll bars.
    height = qMin(height, viewport.height());
    width = qMin(width, viewport.width());
    top_->setGeometry(viewport.x(), viewport.y(), viewport.width(), height);
    top_->verticalScrollBar()->setValue(0);
    top_->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
    // These panes carry a heading, so they start above the viewport by its height; their first row
    // then lines up with the grid's.
    left_->setGeometry(viewport.x(), viewport.y() - headerHeight, width,
                       viewport.height() + headerHeight);
    left_->horizontalScrollBar()->setValue(0);
    left_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    corner_->setGeometry(viewport.x(), viewport.y() - headerHeight, width, height + headerHeight);
    // The corner is raised last, as it must cover the place where the top and left panes cross.
    for (QTableView* pane : {top_, left_, corner_})
        pane->raise();
    corner_->raise();
}

bool FrozenPanes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace vt
