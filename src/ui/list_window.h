#pragma once

#include "reports/sheet.h"

#include <QDialog>

namespace vt {

class GridView;

// A plain read-only window over a list: the found customers of a search until the table browser
// takes its place. The grid scrolls; nothing in it can be edited.
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const QString& caption, const Sheet& list, QWidget* parent = nullptr);

    GridView* grid() const { return grid_; }

private:
    GridView* grid_;
};

} // namespace vt
