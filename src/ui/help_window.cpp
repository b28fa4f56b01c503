/*
 * Shows the program's long texts in a modal window: the about text with its picture, or the user
 * guide read from the program folder. showHelpWindow builds the window and runs it until it is
 * closed, and the constructor lays out fonts, colours and text for the mode once. Moves and shows
 * both lead to followHelpWindow, which sets the separate picture window in its place. HelpKey
 * stands apart from this: it watches the whole application's events and turns F1 into a call of
 * the function it was given.
 */
#include "ui/help_window.h"

#include "platform/codec.h"
#include "store/program_files.h"
#include "ui/colors.h"
#include "ui/picture_window.h"
#include "ui/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPixmap>
#include <QTimer>
#include <utility>

namespace vt {

using namespace Qt::StringLiterals;

HelpWindow::HelpWindow(WindowMode mode, const QString& programFolder, int backgroundBgr,
                       int textBgr, QWidget* parent)
    : QDialog(parent) {
    // Every mode other than About gets the guide's title, font and text.
    const bool about = mode == WindowMode::About;
    setWindowTitle(about ? u"关于软件"_s : u"软件说明"_s);
    setAccessibleName(windowTitle());
    setModal(true);
    resize(780, 560);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(about ? 12 : 0, about ? 12 : 0, about ? 12 : 0, about ? 12 : 0);
    layout->setSpacing(12);

    if (about) {
        picture_ = new QLabel(this);
        picture_->setPixmap(QPixmap::fromImage(aboutPicture()));
        picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        picture_->setAccessibleName(u"关于软件图片"_s);
        layout->addWidget(picture_);
    }

    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setAccessibleName(windowTitle());
    QFont font = text_->font();
    if (about) {
        // The about text is running prose with no columns to line up, so it can take a
        // proportional font.
        font.setFamilies(pictureFontFamilies());
    } else {
        // the guide lines its columns up with blanks, a Chinese character being two wide
        font.setFamilies({u"Noto Sans Mono CJK SC"_s, u"NSimSun"_s, u"新宋体"_s, u"宋体"_s});
        font.setStyleHint(QFont::TypeWriter);
    }
    font.setPointSize(12);
    text_->setFont(font);
    QPalette colours = text_->palette();
    // Qt keeps separate colours for each state of a window; with Active alone set, the text box
    // would change colour as soon as another window took the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, colorFromBgr(backgroundBgr));
        colours.setColor(group, QPalette::Text, colorFromBgr(textBgr));
    }
    text_->setPalette(colours);
    text_->setPlainText(about ? aboutText() : loadUserGuide(programFolder));
    layout->addWidget(text_, 1);
    if (about) {
        QPalette window = palette();
        window.setColor(QPalette::Window, colorFromBgr(backgroundBgr));
        setPalette(window);
        setAutoFillBackground(true);
    }

    // Made last, so pictureWindow_ is still null during the lines above. followHelpWindow leaves
    // early while the window is hidden, so a move before the first show does not touch it.
    pictureWindow_ = new PictureWindow(this);
}

QString HelpWindow::loadUserGuide(const QString& programFolder) {
    QFile file(QDir(programFolder).filePath(kUserGuideFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromGbk(file.readAll());
}

QString HelpWindow::aboutText() {
    return u"Veltrane 天然气收费管理系统    版本 2008.9.8\n"
           "\n"
           "Veltrane 是为乡镇、村组的小型管道天然气供气站编写的收费管理程序。"
           "它为每一户用气客户建立一份台账：用户名称、用户编号、地址、表底读数、气价、"
           "欠费余额、尚未交清的各月气费及其交费截止日，以及历次交费和抄表的记录；"
           "并按供气站每个月的工作顺序帮您办事：\n"
           "\n"
           "    · "
           "本月抄表：录入表底读数，按用气量加月气损计算当月气费，不足最低收费的按最低收费计；\n"
           "    · 柜台收费：逾期的气费按每天 1% "
           "计收滞纳金，算出找零，打印收据，并留下可撤销的备份；\n"
           "    · "
           "批量结算、催收通知、用户清单、交费记录与抄表记录、用气图表、本日小结、查看总帐；\n"
           "    · 表格浏览、表格文件、电子表格导出、打印表格与打印预览；\n"
           "    · 每日备份、临时备份、U 盘备份，查阅备份与恢复数据。\n"
           "\n"
           "程序分管理员、操作员一、操作员二三种身份，登录时输入的密码决定身份。"
           "全部数据都保存在程序所在的文件夹里，程序不联网，也不向外发送任何数据。\n"
           "\n"
           "使用许可\n"
           "\n"
           "本软件免费提供。任何人都可以免费使用、复制、修改、合并、发布和分发本软件，"
           "也可以把它转送给他人，唯一的条件是：在本软件的所有副本或主要部分中保留本说明和"
           "本许可声明。\n"
           "\n"
           "本软件按“原样”提供，不附带任何明示或暗示的担保，包括但不限于对适销性、"
           "特定用途适用性和不侵权的担保。在任何情况下，作者或版权持有人都不对因本软件、"
           "本软件的使用或与本软件有关的其他行为而产生的任何索赔、损失或其他责任负责，"
           "无论是合同纠纷、侵权行为还是其他原因。\n"
           "\n"
           "使用本软件即表示您同意上述条款。数据无价，请养成经常备份的习惯。\n"_s;
}

// Works from the frame, title bar included. A frame at (100, 50) of 800 × 600 puts the picture
// window at 100 + 400 = 500 and 50 + 600 * 5 / 8 = 425.
void HelpWindow::followHelpWindow() {
    if (!isVisible())
        return;
    const QRect outer = frameGeometry();
    // height / 1.6 is height * 5 / 8; integer arithmetic truncates exactly
    pictureWindow_->move(outer.left() + outer.width() / 2, outer.top() + outer.height() * 5 / 8);
    pictureWindow_->show();
    pictureWindow_->raise();
}

void HelpWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    followHelpWindow();
}

void HelpWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // once the help window itself is up, so that the picture stays in front of it
    QTimer::singleShot(0, this, &HelpWindow::followHelpWindow);
}

// The application object must exist before a HelpKey is made. Qt asks the filter installed last
// first, so a newer key takes F1 before an older one sees it.
HelpKey::HelpKey(std::function<void(QWidget* window)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {
    QCoreApplication::instance()->installEventFilter(this);
}

// Key presses also pass through the native window object, which is not a widget; skipping those
// keeps one press from opening the help twice.
bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // The focus is usually in a child control, so the search goes up to its top-level window. F1
    // is swallowed in the help window too, otherwise an older HelpKey would get it and open a
    // second help.
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (!qobject_cast<HelpWindow*>(window))
        open_(window);
    return true;
}

void showHelpWindow(WindowMode mode, const QString& programFolder, int backgroundBgr, int textBgr,
                    QWidget* parent) {
    // exec() returns only when the window is closed; the window and its child picture window are
    // then destroyed with this scope.
    HelpWindow window(mode, programFolder, backgroundBgr, textBgr, parent);
    window.exec();
}

} // namespace vt
