#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace vt::test {

// Answers the program's real message boxes as the clerk would, from a timer of the running event
// loop: whenever a message box is the modal window on top, its text is noted and its button with
// the next caption is clicked. A box with no caption left, or without a button of the next
// caption, is noted in unexpected() and closed with its escape button.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(const QStringList& captions);

    // The texts of the boxes met, in order.
    const QStringList& texts() const { return texts_; }
    const QStringList& unexpected() const { return unexpected_; }

private:
    void look();

    QStringList captions_;
    QStringList texts_;
    QStringList unexpected_;
    QTimer timer_;
};

} // namespace vt::test
