#include "ui/walk_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vt {

WalkProgressDialog::WalkProgressDialog(const QString& label, QWidget* parent)
    : label_(label), parent_(parent) {}

WalkProgressDialog::~WalkProgressDialog() = default;

// Made at the walk's first word: a progress dialog waiting from the start would pop up over the
// questions asked before the walk.
QProgressDialog& WalkProgressDialog::dialog() {
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, 1, parent_);
        dialog_->setWindowTitle(label_);
        dialog_->setAccessibleName(label_);
        dialog_->setWindowModality(Qt::NonModal); // setValue then leaves the events to us
        dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(1000);
        dialog_->setAutoClose(true);
        dialog_->setValue(0);
    }
    return *dialog_;
}

WalkProgress WalkProgressDialog::callback() {
    return [this](int done, int total) {
        QProgressDialog& dialog = this->dialog();
        if (dialog.maximum() != total)
            dialog.setMaximum(qMax(total, 1));
        dialog.setValue(qMin(done, dialog.maximum()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace vt
