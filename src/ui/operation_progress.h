#pragma once

#include "store/record_table.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vt {

// The progress of a long operation that may be stopped (a batch over the ledger, a backup, a
// restore): a progress dialog with "取消" that appears once the operation has taken a second and
// keeps the program responsive meanwhile. The callback answers false once "取消" was pressed; the
// operation then stops and changes nothing. When the operation says it is done (done == total)
// the dialog goes away; a later stage that reports again brings it back after its own second.
//
// The dialog is made at the operation's first word, not before: a progress dialog waiting from
// the start would pop up over the questions asked before the work and take their keys.
class OperationProgress {
public:
    OperationProgress(QWidget* owner, const QString& label);
    ~OperationProgress();
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    // The callback the operation reports to; valid while this object lives.
    ProgressCallback callback();

    // The dialog once the operation has said something; nullptr before.
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    QProgressDialog& made();

    QWidget* owner_;
    QString label_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace vt
