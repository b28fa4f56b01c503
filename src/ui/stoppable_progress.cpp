/*
 * Turns done/total reports into a modal dialog with a cancel button. The first call of the
 * callback builds the dialog, later calls reuse it, and the returned bool tells the work whether
 * to go on.
 */
#include "ui/stoppable_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vt {

StoppableProgress::StoppableProgress(QWidget* owner, const QString& label)
    : owner_(owner), label_(label) {}

// Defined here because deleting the dialog needs the complete QProgressDialog type.
StoppableProgress::~StoppableProgress() = default;

QProgressDialog& StoppableProgress::dialog() {
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("取消"), 0, 0, owner_);
        dialog_->setWindowTitle(label_);
        dialog_->setAccessibleName(label_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(1000);
        // Otherwise reaching the maximum would reset and hide the dialog.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    return *dialog_;
}

std::function<bool(int, int)> StoppableProgress::callback() {
    return [this](int done, int total) {
        QProgressDialog& dialog = this->dialog();
        if (dialog.maximum() != total)
            dialog.setMaximum(qMax(total, 1));
        dialog.setValue(qMin(done, dialog.maximum()));
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    };
}

} // namespace vt
