/*
 * Types digits into a line edit by mouse. Each key's click goes to pressKey, which replaces the
 * whole text with the result of applyKeypadKey, a function without side effects, and hands the
 * focus back. Keys therefore act on the end of the text, wherever the cursor stood. changeEvent,
 * the application-wide event filter and the application's state can each close the keypad. Closing
 * also deletes it, so the pointer from openDigitKeypad must not be used after that.
 */
#include "ui/digit_keypad.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace vt {

using namespace Qt::StringLiterals;

QString applyKeypadKey(const QString& text, const QString& key) {
    QString t = text;
    if (key == u"←"_s) {
        t.chop(1);
    } else if (key == u"."_s) {
        if (t.isEmpty())
            t = u"0."_s;
        // Must come before the search for a point: ".5" becomes "0.5" here and, already having its
        // point, gets no second one.
        if (t.startsWith(u'.'))
            t.prepend(u'0');
        if (!t.contains(u'.'))
            t.append(u'.');
    } else if (key == u"0"_s) {
        t.append(u'0');
        // Only a leading pair of zeros collapses: "0" stays "0", but "0.0" grows to "0.00", its
        // second character being the point.
        if (t.size() >= 2 && t.at(0) == u'0' && t.at(1) == u'0')
            t = u"0"_s;
    } else if (key.size() == 1 && key.at(0) >= u'1' && key.at(0) <= u'9') {
        if (t == u"0"_s)
            t = key;
        else
            t.append(key);
    }
    return t;
}

QStringList DigitKeypad::keyCaptions() {
    return {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s,
            u"7"_s, u"8"_s, u"9"_s, u"0"_s, u"."_s, u"←"_s};
}

DigitKeypad::DigitKeypad(QLineEdit* target, QPoint mouse)
    // Kept on top: the boxes it serves are in modal windows, which some window managers stack
    // above their own tool windows.
    : QWidget(target ? target->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                       Qt::WindowDoesNotAcceptFocus |
                                                       Qt::WindowStaysOnTopHint),
      target_(target) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(u"数字键盘"_s);
    setAccessibleName(u"数字键盘"_s);

    // every key is a copy of one prototype, laid out three to a row
    const QRect prototype(prototypePosition, QSize(keySize, keySize));
    const QStringList captions = keyCaptions();
    for (int i = 1; i <= int(captions.size()); ++i) {
        const QString caption = captions.at(i - 1);
        auto* key = new QPushButton(caption, this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setAccessibleName(caption);
        // The fifth key has i - 1 = 4, which gives column 1 and row 1, so its corner lies at (26,
        // 26).
        key->setGeometry(prototype.translated(((i - 1) % 3) * prototype.width(),
                                              ((i - 1) / 3) * prototype.height()));
        connect(key, &QPushButton::clicked, this, [this, caption] { pressKey(caption); });
        keys_.append(key);
    }
    setFixedSize(prototype.left() * 2 + 3 * keySize, prototype.top() * 2 + 4 * keySize);
    move(mouse + QPoint(0, 10));

    // Watch the presses only once the one that opened the keypad has been handled.
    QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
    // Covers a switch to another program, whose clicks do not reach the event filter.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive)
            close();
    });
}

DigitKeypad::~DigitKeypad() {
    qApp->removeEventFilter(this);
}

void DigitKeypad::pressKey(const QString& key) {
    // The QPointer turns null when the box is destroyed; the keypad then closes instead of writing
    // to it.
    if (!target_) {
        close();
        return;
    }
    target_->setText(applyKeypadKey(target_->text(), key));
    target_->setFocus(Qt::OtherFocusReason);
}

void DigitKeypad::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // The keypad is shown without being activated, so being inactive closes it only after it
        // has been active once.
        if (isActiveWindow())
            wasActive_ = true;
        else if (wasActive_)
            close();
    }
    QWidget::changeEvent(event);
}

bool DigitKeypad::eventFilter(QObject* watched, QEvent* event) {
    // The keypad does not take the focus from the box, so "elsewhere" is seen as a press on any
    // other window of the program.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != this && isVisible())
            close();
    }
    // The press that closes the keypad still reaches the widget under the mouse.
    return false;
}

void DigitKeypad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

DigitKeypad* openDigitKeypad(QLineEdit* target) {
    if (!target)
        return nullptr;
    auto* keypad = new DigitKeypad(target, QCursor::pos());
    keypad->show();
    target->setFocus(Qt::OtherFocusReason);
    return keypad;
}

} // namespace vt
