#pragma once

#include "session/window_mode.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <functional>

namespace vt {

class PictureWindow;

// The help window: a large read-only text box with the user guide or the about text, and the
// picture window floating beside it.
//
// Modes, as the opening commands give them: 1 and 54 show the user guide (the file "使用说明.txt"
// in the program folder), 2 shows the about text with the about picture beside it.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Colours are 24-bit BGR values (blue * 65536 + green * 256 + red).
    HelpWindow(WindowMode mode, const QString& programFolder, int backgroundBgr, int textBgr,
               QWidget* parent = nullptr);

    // The user guide of the program folder (GB18030); a missing file gives an empty text.
    static QString loadUserGuide(const QString& programFolder);
    static QString aboutText();

    QPlainTextEdit* textBox() const { return text_; }
    // The about picture beside the text, or nullptr in the user-guide modes.
    QLabel* pictureLabel() const { return picture_; }
    PictureWindow* pictureWindow() const { return pictureWindow_; }
    // Places the picture window at the help window's left + width / 2 and top + height / 1.6
    // (truncated) and shows it.
    void followHelpWindow();

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* text_ = nullptr;
    QLabel* picture_ = nullptr;
    PictureWindow* pictureWindow_ = nullptr;
};

// F1 in any window of the program, while the key lives, runs `open` with that window: the window
// to show the help over. In the help window itself F1 does nothing. The key made last answers
// first: the main window's help comes before the login window's.
class HelpKey : public QObject {
public:
    HelpKey(std::function<void(QWidget* window)> open, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QWidget*)> open_;
};

// Fills the help window for the mode and shows it modally over the parent.
void showHelpWindow(WindowMode mode, const QString& programFolder, int backgroundBgr, int textBgr,
                    QWidget* parent);

} // namespace vt
