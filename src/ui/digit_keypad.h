#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vt {

// What one keypad key does to the text of the box it types into:
//  "←" removes the last character;
//  "." makes an empty text "0.", puts "0" before a leading ".", and appends "." when there is none;
//  "0" appends "0", and a text that then starts with "00" becomes "0";
//  "1".."9" replace a lone "0", otherwise they are appended.
// Any other key leaves the text as it is.
QString applyKeypadKey(const QString& text, const QString& key);

// A small modeless window of twelve buttons that types digits into a box with the mouse. It opens
// at the mouse, leaves the keyboard focus in the box, and closes as soon as the user clicks
// anywhere else or it stops being the active window.
class DigitKeypad : public QWidget {
    Q_OBJECT
public:
    static constexpr int keySize = 24;
    static constexpr QPoint prototypePosition{2, 2};

    // The keys, left to right and top to bottom.
    static QStringList keyCaptions();

    // Opens a keypad for the box with its top-left corner at `mouse` (global), 10 pixels lower.
    DigitKeypad(QLineEdit* target, QPoint mouse);
    ~DigitKeypad() override;

    QLineEdit* target() const { return target_; }
    const QList<QPushButton*>& keys() const { return keys_; }
    // Applies a key to the box and gives the box the focus again.
    void pressKey(const QString& key);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLineEdit> target_;
    QList<QPushButton*> keys_;
    bool wasActive_ = false;
};

// Shows the keypad for the box at the mouse pointer; the keypad deletes itself when it closes.
DigitKeypad* openDigitKeypad(QLineEdit* target);

} // namespace vt
