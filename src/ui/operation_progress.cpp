#include "ui/operation_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vt {

OperationProgress::OperationProgress(QWidget* owner, const QString& label)
    : owner_(owner), label_(label) {}

OperationProgress::~OperationProgress() = default;

ProgressCallback OperationProgress::callback() {
    return [this](int done, int total) {
        QProgressDialog& dialog = made();
        if (dialog.maximum() != total)
            dialog.setMaximum(total);
        dialog.setValue(done);
        QCoreApplication::processEvents();
        const bool goOn = !dialog.wasCanceled();
        // A finished stage takes its dialog away, so that the messages after it stand alone; a
        // next stage (the restore checks, then archives) shows it again after its own second.
        if (goOn && done >= total) {
            dialog.hide();
            dialog.reset();
        }
        return goOn;
    };
}

QProgressDialog& OperationProgress::made() {
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("取消"), 0, 0, owner_);
        dialog_->setWindowTitle(label_);
        dialog_->setAccessibleName(label_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(1000);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    return *dialog_;
}

} // namespace vt
