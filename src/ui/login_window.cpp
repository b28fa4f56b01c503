/*
 * Runs the login window, whose same few boxes and labels serve for logging in, changing passwords
 * and setting values. Menu commands fetch a LoginForm and applyForm puts it on the controls; ok()
 * then hands the box contents to loginOk and acts on the outcome by staying, opening the main
 * window or ending the program. Enter and clicks on the OK label reach ok() through eventFilter.
 * The rippling picture runs beside this and reacts to the mouse alone, until ok() stops it.
 * Position and size are saved as they change and restored by the constructor.
 */
#include "ui/login_window.h"

#include "app/login.h"
#include "app/startup.h"
#include "platform/codec.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "ui/balloon_tips.h"
#include "ui/colour_picker.h"
#include "ui/fitted_text.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/pictures.h"
#include "ui/ripple_effect.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>

namespace vt {

namespace {

// Ripple settings of the window: the picture's refraction depth and light, the mouse's drops and
// the rain presets.
constexpr int kRippleDepth = 10;
constexpr int kRippleLight = 0;
constexpr int kMouseDropRadius = 2;
constexpr int kMouseDropStrength = 256;

// The fields stand in the order in which startPreset takes them.
struct Preset {
    int interval;
    int radius;
    int strength;
};
constexpr Preset kHoverPreset{5, 4, 250};
// The presets a click on the picture steps through; the fourth click calms the water.
constexpr Preset kClickPresets[] = {{5, 3, 250}, {4, 2, 180}, {250, 5, 10}};

const int kTooltipPointSize = 18;

QLabel* transparentLabel(QWidget* parent, const QRect& rect) {
    auto* label = new QLabel(parent);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLineEdit* box(QWidget* parent, const QRect& rect, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(rect);
    edit->setAccessibleName(name);
    return edit;
}

// The type is checked before the cast, so `type` must be a key event's type. Key_Return is the
// main key, Key_Enter the one on the number pad.
bool isEnter(const QEvent* event, QEvent::Type type) {
    if (event->type() != type)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

LoginWindow::LoginWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QMainWindow(parent), session_(session), dialogs_(dialogs), clock_(clock) {
    setStyleSheet(balloonTipStyle(session_.tooltipFontName, kTooltipPointSize));
    buildControls();
    buildMenus();
    // F1 shows the login's help until the main window, made later, answers it with its own.
    new HelpKey([this](QWidget* window) { showHelp(window); }, this);

    setWindowTitle(loginCaption(session_));
    setAccessibleName(windowTitle());
    // Needs the controls of buildControls, as applyForm sets nearly all of them.
    applyForm(initialLoginForm());

    // Read as a whole before the window is moved, because moveEvent and resizeEvent write the
    // saved geometry again.
    const WindowGeometry g = loginGeometry(session_.programFolder);
    move(g.left, g.top);
    resize(g.width, g.height);
    password_->setFocus();
}

// Defined here, where MainWindow is a complete type, as destroying a std::unique_ptr to it
// requires.
LoginWindow::~LoginWindow() = default;

void LoginWindow::buildControls() {
    auto* surface = new QWidget(this);
    // Without tracking, Qt reports moves only while a button is held. The surface covers the
    // window and passes its unhandled moves up, so both need it for the hover rain to start.
    surface->setMouseTracking(true);
    setCentralWidget(surface);
    setMouseTracking(true);

    // The window's own background picture; the ripple picture lies over it.
    auto* background = new QLabel(surface);
    background->setPixmap(QPixmap::fromImage(loginPicture()));
    background->setGeometry(QRect(QPoint(0, 0), background->pixmap().size()));
    background->setAccessibleName(QStringLiteral("背景图片"));

    picture_ = new RippleEffect(surface);
    picture_->setGeometry(pictureRect);
    picture_->initialise(loginPicture(), kRippleDepth, kRippleLight);
    picture_->setAccessibleName(QStringLiteral("图片"));
    connect(picture_, &RippleEffect::pointerMoved, this, [this](QPoint point) {
        picture_->dropRipple(point, kMouseDropRadius, kMouseDropStrength);
    });
    connect(picture_, &RippleEffect::pressed, this, [this](QPoint) { pictureClicked(); });

    frame_ = new QFrame(surface);
    frame_->setGeometry(frameRect);
    frame_->setFrameShape(QFrame::Box);
    frame_->setFrameShadow(QFrame::Sunken);
    frame_->setAccessibleName(QStringLiteral("登录"));

    // Sibling widgets stack in the order they are made: what follows the two pictures lies above
    // them, and moving a label ahead of them would hide it.
    prompt_ = transparentLabel(surface, promptRect);
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    hint_ = transparentLabel(surface, hintRect);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // A plain label serves as the button, so its clicks arrive in eventFilter and not through a
    // clicked signal.
    ok_ = transparentLabel(surface, okRect);
    ok_->setText(QStringLiteral("确     定"));
    ok_->setAccessibleName(ok_->text());
    ok_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ok_->installEventFilter(this);

    oldPassword_ = box(surface, oldPasswordRect, QStringLiteral("旧密码"));
    oldPassword_->setEchoMode(QLineEdit::Password);
    oldPassword_->installEventFilter(this);
    oldPassword_->hide();

    password_ = box(surface, passwordRect, QStringLiteral("密码"));
    password_->setEchoMode(QLineEdit::Password);
    password_->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText, so keepPasswordWidth can
    // shorten the text without calling itself again.
    connect(password_, &QLineEdit::textEdited, this, &LoginWindow::keepPasswordWidth);
    // textChanged, by contrast, also follows setText and clear(). Any change brings back an OK
    // label that a form has hidden.
    connect(password_, &QLineEdit::textChanged, ok_, &QWidget::show);

    // This box gets no event filter, so the chain of Enter keys ends here.
    confirm_ = box(surface, confirmRect, QStringLiteral("新密码确认"));
    confirm_->hide();

    colourPicker_ = new ColourPicker(surface);
    colourPicker_->setGeometry(colourPickerRect);
    colourPicker_->hide();
    // colourSelection_ is read when a colour is chosen, not when this is connected; one picker
    // thus serves both the background and the text colour.
    connect(colourPicker_, &ColourPicker::colourChosen, this,
            [this](int colour) { colourChosen(session_, colourSelection_, colour); });

    const QString tip = kLoginWindowTooltip;
    setBalloonTip(picture_, tip);
    setBalloonTip(prompt_, tip);
    setBalloonTip(ok_, tip);

    setTabOrder(oldPassword_, password_);
    setTabOrder(password_, confirm_);
}

// The password and value commands put a form on the controls, whose boxes ok() later hands to
// loginOk. The colour commands go round the forms and the OK label, since the picker reports its
// choice directly.
void LoginWindow::buildMenus() {
    QMenu* settings = menuBar()->addMenu(QStringLiteral("设置"));
    settings->addAction(QStringLiteral("单位名称设置"), this,
                        [this] { valueSetting(WindowMode::UnitName); });
    settings->addSeparator();
    settings->addAction(QStringLiteral("管理员密码"), this,
                        [this] { passwordChange(WindowMode::AdministratorPassword); });
    settings->addAction(QStringLiteral("操作员一密码"), this,
                        [this] { passwordChange(WindowMode::OperatorOnePassword); });
    settings->addAction(QStringLiteral("操作员二密码"), this,
                        [this] { passwordChange(WindowMode::OperatorTwoPassword); });
    settings->addSeparator();
    settings->addAction(QStringLiteral("缴费结止日"), this,
                        [this] { valueSetting(WindowMode::DeadlineDay); });
    settings->addAction(QStringLiteral("月气损度数"), this,
                        [this] { valueSetting(WindowMode::GasLoss); });
    settings->addAction(QStringLiteral("欠费提醒额度"), this,
                        [this] { valueSetting(WindowMode::ReminderAmount); });
    settings->addSeparator();
    settings->addAction(QStringLiteral("背景颜色"), this,
                        [this] { pickColour(kBackgroundColourSelection); });
    settings->addAction(QStringLiteral("文本颜色"), this,
                        [this] { pickColour(kTextColourSelection); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("使用说明"), this, [this] { showHelp(); });
}

// Searches one level below the menu bar and returns the first action whose text equals the caption
// exactly, or nullptr. The captions in buildMenus act as keys here, so changing one changes what
// callers must pass.
QAction* LoginWindow::menuCommand(const QString& caption) const {
    for (QAction* menu : menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions())
            if (action->text() == caption)
                return action;
    }
    return nullptr;
}

void LoginWindow::setPasswordTooltip(const QString& text) {
    setBalloonTip(password_, text);
}

// Sets every control a form covers, so that nothing is left over from the form before it. The
// focus is the exception: it moves only when the form asks for the old password box.
void LoginWindow::applyForm(const LoginForm& form) {
    prompt_->setText(form.prompt);
    prompt_->setAccessibleName(form.prompt.isEmpty() ? QStringLiteral("提示") : form.prompt);
    hint_->setText(form.hint);
    // The hint keeps to its place inside the frame: a text too long for it gets a smaller font.
    const int frameInside = frame_->geometry().bottom() - frame_->frameWidth();
    // Starts from the parent's font, not the label's own, which an earlier long hint may have
    // shrunk. The height counts the pixels from the hint's top to the nearer bottom edge, both
    // included, hence the + 1: top 200, hint bottom 320 and frame inside 299 give 299 - 200 + 1 =
    // 100.
    fitLabelText(
        hint_, hint_->parentWidget()->font(),
        QSize(hintRect.width(), qMin(hintRect.bottom(), frameInside) - hintRect.top() + 1));
    hint_->setAccessibleName(form.hint.trimmed().isEmpty() ? QStringLiteral("说明")
                                                           : form.hint.trimmed());
    oldPassword_->setVisible(form.oldBoxVisible);
    confirm_->setVisible(form.confirmVisible);
    password_->setEchoMode(form.passwordMasked ? QLineEdit::Password : QLineEdit::Normal);
    // Clearing the box counts as a change of its text, which shows the OK label: clear first.
    if (form.clearPassword)
        password_->clear();
    ok_->setVisible(form.okLabelVisible);
    colourPicker_->setVisible(form.colourPickerVisible);
    // A form without a tooltip clears the one the previous form set.
    setPasswordTooltip(form.passwordTooltip.value_or(QString()));
    if (form.focusOldBox)
        oldPassword_->setFocus();
}

void LoginWindow::valueSetting(WindowMode mode) {
    applyForm(valueSettingForm(session_, mode, dialogs_));
}

void LoginWindow::passwordChange(WindowMode mode) {
    applyForm(passwordChangeForm(session_, mode));
}

// Leaves prompt, hint and boxes as they are; the picker stays open until a form hides it. The
// selection is stored before the preset is loaded, so that a choice made from then on goes to the
// right colour.
void LoginWindow::pickColour(int selection) {
    colourPicker_->show();
    colourSelection_ = selection;
    colourPicker_->setColour(colourPickerPreset(session_, selection));
    setPasswordTooltip(QString());
}

// The menu passes no window and gets this one. F1 passes the window it was pressed in, so the
// modal help lies over that one.
void LoginWindow::showHelp(QWidget* over) {
    session_.windowMode = WindowMode::LoginHelp;
    showHelpWindow(WindowMode::LoginHelp, session_.programFolder, session_.backgroundColour,
                   session_.textColour, over ? over : this);
}

// Counts on through a cycle of four: with pictureClicks_ at 5 the state is 5 % 4 = 1, which starts
// {4, 2, 180}; at 7 the state is 3 and the effect is cleared.
void LoginWindow::pictureClicked() {
    const int state = pictureClicks_ % 4;
    ++pictureClicks_;
    if (state < 3) {
        const Preset& p = kClickPresets[state];
        picture_->startPreset(p.interval, p.radius, p.strength);
    } else {
        picture_->clearEffect();
    }
}

// The limit is in GBK bytes, where a Chinese character takes two, so QLineEdit's own limit in
// characters would not do.
void LoginWindow::keepPasswordWidth(const QString& text) {
    if (gbkWidth(text) <= passwordMaxBytes)
        return;
    // setText sends the cursor to the end, so its place is kept and put back, held to the length
    // of the shortened text.
    const int cursor = password_->cursorPosition();
    password_->setText(cutToGbkWidth(text, passwordMaxBytes));
    password_->setCursorPosition(qMin(cursor, int(password_->text().size())));
}

void LoginWindow::ok() {
    LoginBoxes boxes;
    boxes.oldPassword = oldPassword_->text();
    boxes.password = password_->text();
    boxes.confirm = confirm_->text();
    // isHidden asks about the box alone; isVisible would also be false whenever the window around
    // it is not shown.
    boxes.confirmVisible = !confirm_->isHidden();
    const LoginOutcome outcome = loginOk(session_, boxes, dialogs_, clock_);
    // The water stops whatever the outcome, also when the login window stays.
    picture_->endEffect();
    switch (outcome) {
    case LoginOutcome::Stay:
        break;
    case LoginOutcome::EndProgram:
        endProgram();
        break;
    case LoginOutcome::OpenMainWindow:
        openMainWindow();
        break;
    }
}

void LoginWindow::openMainWindow() {
    mainWindow_ = std::make_unique<MainWindow>(session_, dialogs_, clock_, this);
    // Connected before prepare(), so that a request to end made during it is not lost.
    connect(mainWindow_.get(), &MainWindow::endRequested, this, &LoginWindow::endProgram);
    mainWindow_->prepare();
}

// Can be reached from ok() and from the main window's signal. The flag is set before anything else
// happens, so a second call, even one caused by hide() or the signal, does nothing.
void LoginWindow::endProgram() {
    if (ended_)
        return;
    ended_ = true;
    hide();
    Q_EMIT endRequested();
    // exit() only tells the event loop to stop; control still returns to the caller first.
    QCoreApplication::exit(0);
}

void LoginWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // x() and y() include the window frame, as move() in the constructor expects; width() and
    // height() leave it out, as resize() does.
    saveLoginPosition(session_.programFolder, x(), y());
}

void LoginWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    saveLoginGeometry(session_.programFolder, {x(), y(), width(), height()});
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
    QMainWindow::mouseMoveEvent(event);
    // Moves over the picture drop ripples there; the rain starts over the rest of the window.
    const QPoint overPicture = picture_->mapFrom(this, event->position().toPoint());
    if (picture_->rect().contains(overPicture))
        return;
    // Guards against starting rain on a picture that has not been set up.
    if (picture_->isInitialised())
        picture_->startPreset(kHoverPreset.interval, kHoverPreset.radius, kHoverPreset.strength);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ok_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Acts on the press, not the release, and consumes it, so the label itself never sees the
        // click.
        ok();
        return true;
    }
    // Releasing Enter moves on to the next box; in the password box without a box after it, it
    // is a click on 确定 while 确定 is shown. A release whose press went elsewhere (the Enter that
    // chose a menu command) does not count.
    if (isEnter(event, QEvent::KeyPress)) {
        enterPressedIn_ = watched;
    } else if (isEnter(event, QEvent::KeyRelease)) {
        const bool pressedHere = enterPressedIn_ == watched;
        // Cleared before acting, so one press accounts for one release at most, even if ok() leads
        // to further key events. Enter in the old password box moves the focus on its release, and
        // the password box then waits for a press of its own.
        enterPressedIn_ = nullptr;
        if (pressedHere && watched == oldPassword_)
            password_->setFocus();
        else if (pressedHere && watched == password_ && !confirm_->isHidden())
            confirm_->setFocus();
        else if (pressedHere && watched == password_ && !ok_->isHidden())
            ok();
    }
    // Enter is only observed: the event goes on to the box, which handles it as usual.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vt
