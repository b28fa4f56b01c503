/*
 * Builds a modal prompt for a file name and reports both the name and how it was obtained. The
 * text box and the remembered path work as a pair: browsing sets both, and typing clears the path.
 * The static entry point runs the dialog and reads the answer only after acceptance.
 */
#include "ui/file_name_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString kBrowseCaption = QStringLiteral("浏览…");
const QString kOkCaption = QStringLiteral("确定");
const QString kCancelCaption = QStringLiteral("取消");

} // namespace

FileNameBox::FileNameBox(QWidget* parent, Dialogs& files, const QString& prompt,
                         const QString& title, const QString& defaultText, const QString& filter)
    : QDialog(parent), files_(files), title_(title), filter_(filter) {
    setWindowTitle(title);
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    label->setAccessibleName(prompt);
    layout->addWidget(label);

    auto* row = new QHBoxLayout;
    box_ = new QLineEdit(defaultText, this);
    box_->setAccessibleName(prompt);
    box_->setMinimumWidth(box_->fontMetrics().averageCharWidth() * 48);
    label->setBuddy(box_);
    row->addWidget(box_, 1);
    browse_ = new QPushButton(kBrowseCaption, this);
    browse_->setAccessibleName(kBrowseCaption);
    // Push buttons in a dialog are auto-default, so Enter would press this one while it has the
    // focus. With that off, Enter still goes to the default button.
    browse_->setAutoDefault(false);
    row->addWidget(browse_);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(kOkCaption, QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(kCancelCaption, QDialogButtonBox::RejectRole);
    ok_->setAccessibleName(kOkCaption);
    cancel_->setAccessibleName(kCancelCaption);
    ok_->setDefault(true);
    layout->addWidget(buttons);

    setTabOrder(box_, browse_);
    setTabOrder(browse_, ok_);
    setTabOrder(ok_, cancel_);
    box_->setFocus();
    // With the suggestion selected, the first character typed replaces it whole.
    box_->selectAll();

    connect(browse_, &QPushButton::clicked, this, &FileNameBox::browse);
    // A chosen path typed over is a typed name again.
    connect(box_, &QLineEdit::textEdited, this, [this] { chosen_.clear(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FileNameBox::browse() {
    const QString path = files_.saveFile(title_, filter_, box_->text());
    if (path.isEmpty())
        return;
    box_->setText(path);
    // setText does not emit textEdited, so filling the box above leaves this path to be
    // remembered.
    chosen_ = path;
}

// The flag is true only for an unedited path from the Save dialog. Choosing "/a/x.txt" gives true;
// typing one more character gives false, and so does deleting it again. The text is returned
// untrimmed and may be empty.
Dialogs::FileName FileNameBox::answer() const {
    const QString text = box_->text();
    return {text, !chosen_.isEmpty()};
}

std::optional<Dialogs::FileName> FileNameBox::ask(QWidget* parent, Dialogs& files,
                                                  const QString& prompt, const QString& title,
                                                  const QString& defaultText,
                                                  const QString& filter) {
    // The dialog lives on the stack, so the answer is copied out before it is destroyed.
    FileNameBox dialog(parent, files, prompt, title, defaultText, filter);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace vt
