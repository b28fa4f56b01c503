/*
 * Checks the login form in its several uses and the choice of the two colours. The form functions
 * return a LoginForm that describes the texts and the visible boxes, and they note an accepted
 * mode in the session. The value forms show what the users table holds, so a test writes that
 * table first and calls start before it asks for a form. The colour functions work on the session
 * and on peizi.ini in the program folder, where ys1 belongs to the background and ys2 to the text.
 */
#include "app/login.h"
#include "app/settings_commands.h"
#include "app_test_support.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ProgramFolder;
using test::UsersValues;
using Kind = ScriptedDialogs::Kind;

TEST(LoginForm, InitialForm) {
    const LoginForm form = initialLoginForm();
    EXPECT_EQ(form.prompt, QStringLiteral("请输入您的登录密码"));
    EXPECT_EQ(form.hint, QString(13, u' ') + QStringLiteral("密码初始值为空直接点确定进入"));
    EXPECT_EQ(form.passwordTooltip, QStringLiteral("填写不同身份的密码即以不同的身份进入"));
    EXPECT_FALSE(form.oldBoxVisible);
    EXPECT_FALSE(form.confirmVisible);
    // Typing is hidden in this form; the value and password change forms tested below show it.
    EXPECT_TRUE(form.passwordMasked);
    EXPECT_TRUE(form.okLabelVisible);
    EXPECT_FALSE(form.colourPickerVisible);
}

struct FormCase {
    WindowMode mode;
    QString prompt;
    QString hintSet;    // with the values below
    // Empty for all modes but DeadlineDay, which has a sentence of its own for the unset state.
    QString hintNotSet; // with no users table
    QString tooltip;
};

// The hints in formCases spell out these values, so the two have to change together. The local
// static is built once, at first use, and the returned reference stays valid for the whole run.
const UsersValues& setValues() {
    static const UsersValues values = [] {
        UsersValues v;
        v.unitName = QStringLiteral("城关燃气站");
        v.deadlineDay = QStringLiteral("15");
        v.reminder = 50;
        // A float cannot hold 3.55 exactly (it is about 3.54999995), yet the hint has to show
        // 3.55.
        v.gasLoss = 3.55f;
        return v;
    }();
    return values;
}

const QList<FormCase>& formCases() {
    static const QList<FormCase> cases = {
        {WindowMode::UnitName, QStringLiteral("请输入您的单位名称"),
         QStringLiteral("贵单位是 \"城关燃气站\" 如需调整请重新设置"), QString(),
         QStringLiteral("最多支持10个汉字超过无效")},
        {WindowMode::DeadlineDay, QStringLiteral("年份和月分不要输"),
         QStringLiteral("您已设置缴费结止日为15如需调整请重新设置"),
         QString(20, u' ') + QStringLiteral("您尚未设置缴费结止日"),
         QStringLiteral("如果您想设置缴费结止日请填上1--28中的任一数字\r\n"
                        "如果您想取消已经设置的缴费结止日请填上0并确定")},
        {WindowMode::GasLoss, QStringLiteral("请输入月气损额度"),
         QStringLiteral("您已经设置月气损额为3.55如需调整请重新设置"), QString(),
         QStringLiteral("只填数字就可以了不要填单位,如果您想\r\n"
                        "取消已经设置的月气损数请填上0并确定")},
        {WindowMode::ReminderAmount, QStringLiteral("请输入欠费提醒额度"),
         QStringLiteral("您已经设置提醒额为50如需调整请重新设置"), QString(),
         QStringLiteral("请填写欲提醒的数额,只填数字不填单位就行了\r\n"
                        "如果您想取消已经设置的提醒额请填上0并确定")},
    };
    return cases;
}

// Uses EXPECT and not ASSERT, so that one run reports each field that differs; the trace set by
// the caller names the mode.
void expectValueForm(const LoginForm& form, const FormCase& test, const QString& hint) {
    EXPECT_EQ(form.prompt, test.prompt);
    EXPECT_EQ(form.hint, hint);
    EXPECT_EQ(form.passwordTooltip, test.tooltip);
    EXPECT_FALSE(form.oldBoxVisible);
    EXPECT_FALSE(form.confirmVisible);
    EXPECT_FALSE(form.passwordMasked);
    EXPECT_FALSE(form.okLabelVisible);
    EXPECT_FALSE(form.colourPickerVisible);
    EXPECT_FALSE(form.clearPassword); // the box keeps its text
}

TEST(LoginForm, ValueSettingFormsShowTheCurrentValue) {
    for (const bool withTable : {true, false}) {
        for (const FormCase& test : formCases()) {
            SCOPED_TRACE(std::to_string(int(test.mode)) + (withTable ? " set" : " not set"));
            ProgramFolder program;
            // Without the table start still runs, and the forms then have to show their unset hint
            // instead of failing.
            if (withTable)
                program.writeUsersTable(setValues());
            program.start();
            ScriptedDialogs dialogs;

            const LoginForm form = valueSettingForm(program.session, test.mode, dialogs);
            EXPECT_EQ(program.session.windowMode, test.mode);
            expectValueForm(form, test, withTable ? test.hintSet : test.hintNotSet);
            // Only this mode speaks when its form opens: it tells of the 1% a day charged after
            // the deadline, whether or not a day is already set. The other modes must stay silent.
            if (test.mode == WindowMode::DeadlineDay)
                EXPECT_EQ(dialogs.texts(Kind::Inform),
                          QStringList{QStringLiteral("设置缴费结止日,本月气费超过下个月的这天将每天"
                                                     "收取 1% 的滞纳金")});
            else
                EXPECT_TRUE(dialogs.calls().isEmpty());
        }
    }
}

TEST(LoginForm, ZeroGasLossAndReminderCountAsNotSet) {
    ProgramFolder program;
    UsersValues values;
    // Zero means not set for these two, so their hints are empty although a users table exists.
    // The deadline day differs: 1 is the lowest day the form accepts and must be shown as set.
    values.reminder = 0;
    values.gasLoss = 0.0f;
    values.deadlineDay = QStringLiteral("1");
    program.writeUsersTable(values);
    program.start();
    ScriptedDialogs dialogs;

    EXPECT_TRUE(valueSettingForm(program.session, WindowMode::GasLoss, dialogs).hint.isEmpty());
    EXPECT_TRUE(
        valueSettingForm(program.session, WindowMode::ReminderAmount, dialogs).hint.isEmpty());
    EXPECT_EQ(valueSettingForm(program.session, WindowMode::DeadlineDay, dialogs).hint,
              QStringLiteral("您已设置缴费结止日为1如需调整请重新设置"));
}

TEST(LoginForm, PasswordChangeForm) {
    for (const WindowMode mode :
         {WindowMode::AdministratorPassword, WindowMode::OperatorOnePassword,
          WindowMode::OperatorTwoPassword}) {
        SCOPED_TRACE(int(mode));
        Session session;
        const LoginForm form = passwordChangeForm(session, mode);
        EXPECT_EQ(session.windowMode, mode);
        EXPECT_TRUE(form.oldBoxVisible);
        EXPECT_TRUE(form.focusOldBox);
        EXPECT_TRUE(form.confirmVisible);
        // One line of text labels three boxes: the old password, the new one and the new one
        // again. The blanks set the words apart, so their number is part of the expected text.
        EXPECT_EQ(form.hint, QStringLiteral("  旧密码") + QString(16, u' ') +
                                 QStringLiteral("新密码") + QString(16, u' ') +
                                 QStringLiteral("新密码"));
        EXPECT_TRUE(form.prompt.isEmpty());
        EXPECT_FALSE(form.passwordMasked);
        EXPECT_TRUE(form.clearPassword);
        EXPECT_FALSE(form.okLabelVisible);
        EXPECT_FALSE(form.colourPickerVisible);
        // No value at all, as opposed to an empty text: this form brings no tooltip of its own.
        EXPECT_FALSE(form.passwordTooltip.has_value());
    }
}

TEST(LoginForm, UnknownModesChangeNothing) {
    Session session;
    ScriptedDialogs dialogs;
    // Each function takes only its own modes. Given a mode that belongs to the other function, it
    // returns the initial form and leaves windowMode at None.
    EXPECT_EQ(valueSettingForm(session, WindowMode::AdministratorPassword, dialogs).prompt,
              initialLoginForm().prompt);
    EXPECT_EQ(passwordChangeForm(session, WindowMode::UnitName).prompt, initialLoginForm().prompt);
    EXPECT_EQ(session.windowMode, WindowMode::None);
}

TEST(Colours, PickerPresetsComeFromTheConfigurationWithDefaults) {
    ProgramFolder program;
    EXPECT_EQ(colourPickerPreset(program.session, kBackgroundColourSelection), 0);
    // The picker has its own fallback for the text colour; a start without configuration gives the
    // session 16777215 instead.
    EXPECT_EQ(colourPickerPreset(program.session, kTextColourSelection), 15527148);

    const QString ini = program.file(QStringLiteral("peizi.ini"));
    // Two different numbers show that neither selection reads the other's entry. Section and key
    // carry the same name.
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), QStringLiteral("42")));
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys2"), QStringLiteral("ys2"), QStringLiteral("43")));
    EXPECT_EQ(colourPickerPreset(program.session, kBackgroundColourSelection), 42);
    EXPECT_EQ(colourPickerPreset(program.session, kTextColourSelection), 43);
}

TEST(Colours, AChosenColourIsUsedAndRemembered) {
    ProgramFolder program;
    Session& session = program.session;
    const QString ini = program.file(QStringLiteral("peizi.ini"));

    // This must end without a trace: no peizi.ini is created and the session's colour stays 0.
    colourChosen(session, kBackgroundColourSelection, -1); // no colour
    EXPECT_FALSE(fileExists(ini));
    EXPECT_EQ(session.backgroundColour, 0);

    colourChosen(session, kBackgroundColourSelection, 8421504);
    EXPECT_EQ(session.backgroundColour, 8421504);
    EXPECT_EQ(iniRead(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), {}),
              QStringLiteral("8421504"));

    // 0 is a real colour, unlike -1, so it has to be stored. Were it skipped as empty, the picker
    // would offer its default again the next time.
    colourChosen(session, kTextColourSelection, 0);
    EXPECT_EQ(session.textColour, 0);
    EXPECT_EQ(iniRead(ini, QStringLiteral("ys2"), QStringLiteral("ys2"), {}), QStringLiteral("0"));
    // Choosing the text colour must not touch the background chosen before.
    EXPECT_EQ(session.backgroundColour, 8421504);
}

} // namespace
} // namespace vt
