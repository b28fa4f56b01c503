/*
 * Turns the login window into an entry form for a setting or a new password, and keeps the two
 * window colours. The form functions only describe what the window shows and put the chosen mode
 * in session.windowMode; nothing is saved until loginOk reads that mode to decide what the typed
 * text means. The hints come from the users table as it stands when the form is built. The colours
 * go another way, straight to the session and the settings file.
 */
#include "app/settings_commands.h"

#include "app/login.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/setting_numbers.h"
#include "session/session.h"
#include "store/program_files.h"
#include "store/users_table.h"

#include <QVariant>

namespace vt {

namespace {

// The current values of the users table; all "not set" when it is not open.
struct CurrentValues {
    QString unitName;
    QString deadlineDay;
    float gasLoss = 0;
    int reminder = 0;
};

// On success the users table stays current at its record 1, so a caller that goes on with the
// ledger has to make it current again.
CurrentValues currentValues(Session& session) {
    CurrentValues values;
    TableEngine& engine = session.engine;
    // The order matters: recordCount speaks of the current table, so it is asked only once the
    // users table is current.
    if (!engine.isOpen(kUsersAlias) || !engine.setCurrent(kUsersAlias) || engine.recordCount() < 1)
        return values;
    engine.goTo(1);
    values.unitName = engine.read(users::b).toString();
    values.deadlineDay = engine.read(users::jfjzr).toString();
    values.gasLoss = engine.read(users::气损).toFloat();
    values.reminder = engine.read(users::提醒).toInt();
    return values;
}

// The value is typed into the password box, so that box is unmasked. The confirm box stays hidden
// because loginOk takes a visible one for a password change.
LoginForm valueForm(const QString& prompt, const QString& hint, const QString& tooltip) {
    LoginForm form;
    form.prompt = prompt;
    form.hint = hint;
    form.oldBoxVisible = false;
    form.confirmVisible = false;
    form.passwordMasked = false;
    form.okLabelVisible = false;
    form.colourPickerVisible = false;
    form.passwordTooltip = tooltip;
    return form;
}

} // namespace

LoginForm initialLoginForm() {
    LoginForm form;
    form.prompt = QStringLiteral("请输入您的登录密码");
    form.hint = QStringLiteral("             密码初始值为空直接点确定进入");
    form.passwordTooltip = QStringLiteral("填写不同身份的密码即以不同的身份进入");
    return form;
}

// A mode that is not one of the four value settings gets the plain login form, and
// session.windowMode keeps what it had.
LoginForm valueSettingForm(Session& session, WindowMode mode, Dialogs& dialogs) {
    switch (mode) {
    case WindowMode::UnitName: {
        session.windowMode = mode;
        const CurrentValues values = currentValues(session);
        const QString hint = values.unitName.isEmpty()
                                 ? QString()
                                 : QStringLiteral("贵单位是 \"") + values.unitName +
                                       QStringLiteral("\" 如需调整请重新设置");
        return valueForm(QStringLiteral("请输入您的单位名称"), hint,
                         QStringLiteral("最多支持10个汉字超过无效"));
    }
    case WindowMode::DeadlineDay: {
        dialogs.inform(
            QStringLiteral("设置缴费结止日,本月气费超过下个月的这天将每天收取 1% 的滞纳金"));
        session.windowMode = mode;
        const CurrentValues values = currentValues(session);
        // Empty text means no deadline, matching how loginOk stores the day: a typed 31 is saved
        // as 28 and shown here as 28, while a typed 0 is saved as empty text and leads to the "not
        // set" hint.
        const QString hint = values.deadlineDay.isEmpty()
                                 ? QStringLiteral("                    您尚未设置缴费结止日")
                                 : QStringLiteral("您已设置缴费结止日为") + values.deadlineDay +
                                       QStringLiteral("如需调整请重新设置");
        return valueForm(QStringLiteral("年份和月分不要输"), hint,
                         QStringLiteral("如果您想设置缴费结止日请填上1--28中的任一数字\r\n"
                                        "如果您想取消已经设置的缴费结止日请填上0并确定"));
    }
    case WindowMode::GasLoss: {
        session.windowMode = mode;
        const CurrentValues values = currentValues(session);
        // Zero counts as not set, so after 0 is entered to cancel the loss, the next form has no
        // hint.
        const QString hint = amountIsPositive(values.gasLoss)
                                 ? QStringLiteral("您已经设置月气损额为") +
                                       numberToText(values.gasLoss) +
                                       QStringLiteral("如需调整请重新设置")
                                 : QString();
        return valueForm(QStringLiteral("请输入月气损额度"), hint,
                         QStringLiteral("只填数字就可以了不要填单位,如果您想\r\n"
                                        "取消已经设置的月气损数请填上0并确定"));
    }
    case WindowMode::ReminderAmount: {
        session.windowMode = mode;
        const CurrentValues values = currentValues(session);
        // The amount is kept in whole yuan, so 1 is the smallest that counts as set;
        // makeArrearsReminderList likewise makes no list for 0.
        const QString hint = amountGe(values.reminder, 1) ? QStringLiteral("您已经设置提醒额为") +
                                                                numberToText(values.reminder) +
                                                                QStringLiteral("如需调整请重新设置")
                                                          : QString();
        return valueForm(QStringLiteral("请输入欠费提醒额度"), hint,
                         QStringLiteral("请填写欲提醒的数额,只填数字不填单位就行了\r\n"
                                        "如果您想取消已经设置的提醒额请填上0并确定"));
    }
    default:
        return initialLoginForm();
    }
}

// The mode set here decides which of the three stored passwords loginOk compares with the old one
// and replaces. Other modes are turned away before the session is touched.
LoginForm passwordChangeForm(Session& session, WindowMode mode) {
    if (mode != WindowMode::AdministratorPassword && mode != WindowMode::OperatorOnePassword &&
        mode != WindowMode::OperatorTwoPassword)
        return initialLoginForm();
    session.windowMode = mode;
    LoginForm form;
    form.oldBoxVisible = true;
    form.focusOldBox = true;
    form.confirmVisible = true;
    // One line of text captions all three boxes: the old password, the new one, and the new one
    // again, which must match for the change to go through.
    form.hint = QStringLiteral("  旧密码                新密码                新密码");
    form.passwordMasked = false;
    form.clearPassword = true;
    form.prompt.clear();
    form.okLabelVisible = false;
    form.colourPickerVisible = false;
    form.passwordTooltip.reset();
    return form;
}

// Reads the file rather than the session. As in colourChosen, every selection other than the
// background counts as the text colour, so both functions must keep the same branches and the same
// keys.
int colourPickerPreset(const Session& session, int selection) {
    const QString ini = session.file(kSettingsFile);
    return selection == kBackgroundColourSelection
               ? iniReadNumber(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), {0, kColourRange})
               : iniReadNumber(ini, QStringLiteral("ys2"), QStringLiteral("ys2"),
                               {15527148, kColourRange});
}

void colourChosen(Session& session, int selection, int colour) {
    // -1 is no colour: the session and the file both keep what they have.
    if (colour == -1)
        return;
    const QString ini = session.file(kSettingsFile);
    if (selection == kBackgroundColourSelection) {
        // Set in both places: the session carries the colour for this run, and the file gives it
        // back to colourPickerPreset later.
        session.backgroundColour = colour;
        iniWrite(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), QString::number(colour));
    } else {
        session.textColour = colour;
        iniWrite(ini, QStringLiteral("ys2"), QStringLiteral("ys2"), QString::number(colour));
    }
}

} // namespace vt
