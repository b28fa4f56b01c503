#pragma once

#include "app/settings_commands.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/window_mode.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <memory>

namespace vt {

struct Session;
class ColourPicker;
class MainWindow;
class RippleEffect;

// The first window of the run: the picture with its water ripples, one password box for the
// three roles, and the settings menu that turns the window into the entry form of one value.
// A left press on the OK label runs the login's OK action; a login opens the main window, a
// saved setting or a refused password ends the program.
class LoginWindow : public QMainWindow {
    Q_OBJECT
public:
    // Places and sizes of the controls inside the window, as designed.
    static constexpr QRect pictureRect{-5, 0, 457, 277};
    static constexpr QRect frameRect{0, 277, 450, 83};
    static constexpr QRect promptRect{251, 300, 157, 32};
    static constexpr QRect hintRect{2, 290, 64, 72};
    static constexpr QRect okRect{250, 331, 138, 25};
    static constexpr QRect oldPasswordRect{75, 286, 128, 22};
    static constexpr QRect passwordRect{75, 308, 128, 22};
    static constexpr QRect confirmRect{75, 331, 128, 22};
    static constexpr QRect colourPickerRect{199, 30, 40, 24};
    // The password box takes at most this many bytes (GB18030).
    static constexpr int passwordMaxBytes = 30;

    // The session must have been through startProgram; the window keeps references to all three.
    LoginWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);
    ~LoginWindow() override;

    RippleEffect* picture() const { return picture_; }
    QLabel* promptLabel() const { return prompt_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* okLabel() const { return ok_; }
    QLineEdit* oldPasswordBox() const { return oldPassword_; }
    QLineEdit* passwordBox() const { return password_; }
    QLineEdit* confirmBox() const { return confirm_; }
    ColourPicker* colourPicker() const { return colourPicker_; }
    // A command of the menu bar by its caption ("管理员密码", "使用说明", …); nullptr when none.
    QAction* menuCommand(const QString& caption) const;
    // The main window once a login has opened it.
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    // True once the window has ended the program (a saved setting, a refused password, …).
    bool programEnded() const { return ended_; }

    // Shows an entry form of the core on the labels and boxes.
    void applyForm(const LoginForm& form);
    // The OK label's action: the login's OK on the texts of the boxes, then what its outcome says.
    void ok();

Q_SIGNALS:
    // The run is over: the program ends with exit code 0.
    void endRequested();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setPasswordTooltip(const QString& text);
    void valueSetting(WindowMode mode);
    void passwordChange(WindowMode mode);
    void pickColour(int selection);
    // The login's help over `over`, this window when none is given.
    void showHelp(QWidget* over = nullptr);
    void pictureClicked();
    void keepPasswordWidth(const QString& text);
    void openMainWindow();
    void endProgram();

    Session& session_;
    Dialogs& dialogs_;
    Clock& clock_;

    RippleEffect* picture_ = nullptr;
    QFrame* frame_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* ok_ = nullptr;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    ColourPicker* colourPicker_ = nullptr;

    // The box that saw the last press of Enter.
    QObject* enterPressedIn_ = nullptr;
    int colourSelection_ = kBackgroundColourSelection;
    int pictureClicks_ = 0;
    bool ended_ = false;
    std::unique_ptr<MainWindow> mainWindow_;
};

} // namespace vt
