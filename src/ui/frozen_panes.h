#pragma once

#include <QObject>

class QTableView;

namespace vt {

class GridView;

// Keeps the first rows and columns of a grid in view while it scrolls: three views over the same
// model and selection lie on top of the grid (the fixed rows along the top, the fixed columns along
// the left with their headings, and the corner where they meet) and follow its section sizes,
// font, colours and scrolling.
class FrozenPanes : public QObject {
    Q_OBJECT
public:
    explicit FrozenPanes(GridView* grid);

    // Fixes `rows` rows and `columns` columns; 0 and 0 remove the panes.
    void setFrozen(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Takes the grid's sizes, font and colours anew (after a zoom or a new content).
    void sync();

    QTableView* topPane() const { return top_; }
    QTableView* leftPane() const { return left_; }
    QTableView* cornerPane() const { return corner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makePane(bool withHeading);
    void place();

    GridView* grid_;
    QTableView* top_;
    QTableView* left_;
    QTableView* corner_;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace vt
