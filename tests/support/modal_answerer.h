#pragma once

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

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

// Runs `act` on the modal window of type W as soon as the next command opens it.
template <typename W> void whenOpen(const std::function<void(W&)>& act) {
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        QVERIFY(window);
        act(*window);
    });
}

} // namespace vt::test
