#pragma once

#include "sheet/walk_progress.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vt {

// The progress of a long walk over the ledger: a progress dialog that appears when the walk has
// taken a second, and repaints meanwhile. User input waits until the walk is over, so no other
// command can start in the middle of it.
class WalkProgressDialog {
public:
    WalkProgressDialog(const QString& label, QWidget* parent);
    ~WalkProgressDialog();
    WalkProgressDialog(const WalkProgressDialog&) = delete;
    WalkProgressDialog& operator=(const WalkProgressDialog&) = delete;

    // The callback the operation reports to.
    WalkProgress callback();

private:
    QProgressDialog& dialog();

    QString label_;
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace vt
