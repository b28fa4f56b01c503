#include "ui/walk_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vt {

WalkProgressDialog::WalkProgressDialog(const QString& label, QWidget* parent)
    : dialog_(std::make_unique<QProgressDialog>(label, QString(), 0, 1, parent)) {
    dialog_->setWindowTitle(label);
    dialog_->setAccessibleName(label);
    dialog_->setWindowModality(Qt::NonModal); // setValue then leaves the events to us
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(1000);
    dialog_->setAutoClose(true);
    dialog_->setValue(0);
}

WalkProgressDialog::~WalkProgressDialog() = default;

WalkProgress WalkProgressDialog::callback() {
    return [this](int done, int total) {
        if (dialog_->maximum() != total)
            dialog_->setMaximum(qMax(total, 1));
        dialog_->setValue(qMin(done, dialog_->maximum()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace vt
