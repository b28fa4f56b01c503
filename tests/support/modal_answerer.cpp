/*
 * Polls every 10 ms for a visible modal message box and answers it by clicking a button, so a test
 * can run code that blocks in a dialog.
 */
#include "support/modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace vt::test {

ModalAnswerer::ModalAnswerer(const QStringList& captions) : captions_(captions) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::look);
    timer_.start(10);
}

void ModalAnswerer::look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    texts_ << box->text();
    if (!captions_.isEmpty()) {
        // The caption is used up even when no button bears it, so the next box is matched against
        // the following caption.
        const QString caption = captions_.takeFirst();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        unexpected_ << caption + QStringLiteral(": ") + box->text();
    } else {
        unexpected_ << box->text();
    }
    if (box->escapeButton() != nullptr)
        box->escapeButton()->click();
    else
        box->reject();
}

} // namespace vt::test
