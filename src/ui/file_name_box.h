#pragma once

#include "platform/dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

// The input box for the name of a file to write: the prompt, the box where the clerk types the
// name, and beside it "浏览…", which asks `files` for the Save dialog (`filter`, suggesting what
// the box holds) and puts the chosen path in the box; a cancelled Save dialog changes nothing.
// Tab goes from the box to "浏览…", then to 确定 and 取消.
class FileNameBox : public QDialog {
    Q_OBJECT
public:
    FileNameBox(QWidget* parent, Dialogs& files, const QString& prompt, const QString& title,
                const QString& defaultText, const QString& filter);

    QLineEdit* box() const { return box_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void browse();
    Dialogs::FileName answer() const;

    // Shows the box over `parent` until it is answered; nullopt when cancelled.
    static std::optional<Dialogs::FileName> ask(QWidget* parent, Dialogs& files,
                                                const QString& prompt, const QString& title,
                                                const QString& defaultText, const QString& filter);

private:
    Dialogs& files_;
    QString title_;
    QString filter_;
    QLineEdit* box_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // The path the Save dialog returned last, while the box holds it untouched; else empty.
    QString chosen_;
};

} // namespace vt
