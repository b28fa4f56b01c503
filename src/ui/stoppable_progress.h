#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vt {

// The progress of a long piece of work that the clerk may stop: a progress dialog with a 取消
// button that appears once the work has taken a second and keeps the program responsive. It is
// made at the work's first report, not before: a progress dialog waiting from the start would
// pop up over the questions asked before the work and take their keys.
class StoppableProgress {
public:
    StoppableProgress(QWidget* owner, const QString& label);
    ~StoppableProgress();
    StoppableProgress(const StoppableProgress&) = delete;
    StoppableProgress& operator=(const StoppableProgress&) = delete;

    // The callback the work reports to: false once the clerk has pressed 取消.
    std::function<bool(int done, int total)> callback();

private:
    QProgressDialog& dialog();

    QWidget* owner_;
    QString label_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace vt
