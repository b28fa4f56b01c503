/*
 * Shows a sheet in a modal dialog, with a grid whose edit triggers are off and a close button
 * below it. Both belong to the dialog, which deletes them with itself; the button ends the dialog
 * through accept.
 */
#include "ui/list_window.h"

#include "ui/grid/grid_view.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

ListWindow::ListWindow(const QString& caption, const Sheet& list, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setAccessibleName(caption);
    setModal(true);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    grid_ = new GridView(this);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setZoomPercent(40);
    grid_->setSheet(list);
    grid_->setAccessibleName(caption);
    layout->addWidget(grid_);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAccessibleName(close->text());
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace vt
