/*
 * Drives loginOk through plain logins, changes of a setting and changes of a password. A test
 * first lays out a program folder with the users table, ledger and log it needs, then calls start,
 * which leaves an existing users table deciphered, and sets the window mode on the session if the
 * case is not a plain login. loginOk then gets the filled boxes, scripted dialogs and a fixed
 * clock. The result is judged by the returned outcome, the dialogs recorded, the session and what
 * the folder holds afterwards.
 */
#include "app/login.h"
#include "app_test_support.h"
#include "platform/dates.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "store/log_file.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ProgramFolder;
using test::UsersValues;
using Kind = ScriptedDialogs::Kind;

// The moment FixedClock gives, as the log writes it: month, day, minute and second carry no
// leading zeros. The log lines expected below end in this text and a CR LF.
const QString kNow = QStringLiteral("2008年9月8日14时5分9秒");

// Reads the log back from the folder instead of from session.logText, so a match shows that the
// line reached the disk.
QString logFile(const ProgramFolder& program) {
    return loadLog(program.path());
}

// Fills only the password box and leaves confirmVisible at its default. The setting tests use it
// too, because the value of a setting is typed into that same box.
LoginBoxes typed(const QString& password) {
    LoginBoxes boxes;
    boxes.password = password;
    return boxes;
}

// The new password goes into the password box, the one a plain login reads, and the old one has a
// box of its own. confirmVisible is set as well, so the boxes describe a window that shows the
// confirmation.
LoginBoxes change(const QString& oldPassword, const QString& newPassword, const QString& again) {
    LoginBoxes boxes;
    boxes.oldPassword = oldPassword;
    boxes.password = newPassword;
    boxes.confirm = again;
    boxes.confirmVisible = true;
    return boxes;
}

TEST(Login, FirstLoginCreatesTheUsersTableAndLeavesItOpenAndPlain) {
    ProgramFolder program;
    program.start(); // no users table yet
    ScriptedDialogs dialogs;
    const FixedClock clock;

    // With no users table yet, an empty password logs in as the administrator. The table is
    // created on the way and stays open and plain, whereas the login with a matching ledger copy
    // further down seals and closes it.
    EXPECT_EQ(loginOk(program.session, typed({}), dialogs, clock), LoginOutcome::OpenMainWindow);
    EXPECT_EQ(program.session.roleName, kAdministratorRole);
    EXPECT_EQ(dialogs.texts(Kind::Inform), QStringList{QStringLiteral("您将以 管理员 的身份登录")});
    EXPECT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_TRUE(program.usersTablePlain());
    const QString line = QStringLiteral("管理员登录    ") + kNow + QStringLiteral("\r\n");
    EXPECT_EQ(program.session.logText, line);
    EXPECT_EQ(logFile(program), line); // appended durably at once
}

TEST(Login, LoadsTheSettingsAndTheLogIntoTheSession) {
    ProgramFolder program;
    UsersValues values;
    values.unitName = QStringLiteral("城关燃气站");
    values.deadlineDay = QStringLiteral("15");
    values.reminder = 50;
    values.gasLoss = 2.5f;
    program.writeUsersTable(values);
    // Saved before the login, so the login has to append: the old line must still come first, both
    // in the session and on disk.
    ASSERT_TRUE(saveLog(program.path(), QStringLiteral("旧的一行\r\n")));
    program.start();
    ScriptedDialogs dialogs;

    ASSERT_EQ(loginOk(program.session, typed({}), dialogs, FixedClock()),
              LoginOutcome::OpenMainWindow);
    const Session& session = program.session;
    EXPECT_EQ(session.unitName, values.unitName);
    EXPECT_EQ(session.deadlineDayText, QStringLiteral("15"));
    EXPECT_EQ(session.reminderAmount, 50);
    // 2.5 has an exact binary form, so comparing the floats for equality is sound here.
    EXPECT_EQ(session.monthlyGasLoss, 2.5f);
    const QString expected =
        QStringLiteral("旧的一行\r\n管理员登录    ") + kNow + QStringLiteral("\r\n");
    EXPECT_EQ(session.logText, expected);
    EXPECT_EQ(logFile(program), expected);
}

// The administrator's password is kept twice, in the users table and in the ledger, and a login as
// administrator needs the typed text to match both. Here both hold 甲.
TEST(Login, AdministratorWithMatchingLedgerCopySealsTheUsersTable) {
    ProgramFolder program;
    program.writeUsersTable(
        test::withPasswords(QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")));
    program.writeLedger(2, QStringLiteral("甲"));
    program.start();
    // Shows that the table is plain before the login, so the seal found afterwards is the work of
    // loginOk and not left over from writeUsersTable.
    ASSERT_TRUE(program.usersTablePlain()); // deciphered by the start
    ScriptedDialogs dialogs;

    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("甲")), dialogs, FixedClock()),
              LoginOutcome::OpenMainWindow);
    EXPECT_EQ(program.session.roleName, kAdministratorRole);
    EXPECT_EQ(dialogs.texts(Kind::Inform), QStringList{QStringLiteral("您将以 管理员 的身份登录")});
    EXPECT_TRUE(program.usersTableSealed());
    EXPECT_FALSE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_EQ(logFile(program), QStringLiteral("管理员登录    ") + kNow + QStringLiteral("\r\n"));
}

// 甲 matches the users table, but the ledger's copy is 别的. The login then stays in the window
// without a dialog, a role or a log line, and the users table remains open for another try.
TEST(Login, AdministratorPasswordNotMatchingTheLedgerCopyDoesNothing) {
    ProgramFolder program;
    program.writeUsersTable(test::withPasswords(QStringLiteral("甲")));
    program.writeLedger(1, QStringLiteral("别的"));
    program.start();
    ScriptedDialogs dialogs;

    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("甲")), dialogs, FixedClock()),
              LoginOutcome::Stay);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(program.session.roleName.isEmpty());
    EXPECT_TRUE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_FALSE(fileExists(program.file(kLogFile)));

    // The user may try again: the ledger left open by the first try is no obstacle.
    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("甲")), dialogs, FixedClock()),
              LoginOutcome::Stay);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST(Login, ALedgerThatCannotBeDecipheredIsToldNotTakenForTheWrongPassword) {
    ProgramFolder program;
    program.writeUsersTable(test::withPasswords(QStringLiteral("甲")));
    program.writeLedger(1, QStringLiteral("甲"));
    program.start();
    // peizi.ini now names another at-rest password than the ledger was sealed with.
    ASSERT_TRUE(iniWrite(program.file(QStringLiteral("peizi.ini")), QStringLiteral("jmkl"),
                         QStringLiteral("jmkl"), QStringLiteral("别的口令")));
    // Taken before the login and compared at the end, to prove that the failed attempt leaves the
    // sealed ledger unchanged byte for byte.
    const QByteArray sealed = readWholeFile(program.file(kLedgerFile)).value();
    ScriptedDialogs dialogs;

    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("甲")), dialogs, FixedClock()),
              LoginOutcome::Stay);
    const QStringList warnings = dialogs.texts(Kind::Warn);
    // Stops the test here if there is no warning, since at(0) below needs an entry.
    ASSERT_EQ(warnings.size(), 1);
    // The warning has to name the ledger with the platform's own separators, so the expected path
    // is converted before the search.
    EXPECT_TRUE(warnings.at(0).contains(QDir::toNativeSeparators(program.file(kLedgerFile))))
        << warnings.at(0).toStdString();
    EXPECT_FALSE(warnings.at(0).contains(QStringLiteral("密码不对")));
    EXPECT_TRUE(program.session.roleName.isEmpty());
    EXPECT_EQ(readWholeFile(program.file(kLedgerFile)).value(), sealed);
}

// The password typed decides the role; the administrator is tried first, then operator one,
// then operator two.
TEST(Login, ThePasswordDecidesTheRole) {
    struct Case {
        const char* what;
        UsersValues users;
        QString typed;
        LoginOutcome outcome;
        // Empty where the login is refused, because the session must then have no role.
        QString role;
        // Compared only when the login is refused. The text for a successful login is built from
        // the role, so those cases leave this empty.
        QString message;
    };
    const QString a = QStringLiteral("甲"), b = QStringLiteral("乙"), c = QStringLiteral("丙");
    const QString wrong = QStringLiteral("密码不对");
    // Order matters where passwords coincide: with 甲 stored for both the administrator and
    // operator one, 甲 gives the administrator. An empty box is a real password: it matches
    // operator one's empty field once the administrator has 甲, yet is refused when all three are
    // set. Text is compared untrimmed, so 甲 with a blank after it is wrong.
    const Case cases[] = {
        {"operator one",
         test::withPasswords(a, b, c),
         b,
         LoginOutcome::OpenMainWindow,
         kOperatorOneRole,
         {}},
        {"operator two",
         test::withPasswords(a, b, c),
         c,
         LoginOutcome::OpenMainWindow,
         kOperatorTwoRole,
         {}},
        {"administrator and operator share",
         test::withPasswords(a, a, c),
         a,
         LoginOutcome::OpenMainWindow,
         kAdministratorRole,
         {}},
        {"empty operator one after the administrator's was set",
         test::withPasswords(a, {}, c),
         {},
         LoginOutcome::OpenMainWindow,
         kOperatorOneRole,
         {}},
        {"empty operator two",
         test::withPasswords(a, b, {}),
         {},
         LoginOutcome::OpenMainWindow,
         kOperatorTwoRole,
         {}},
        {"wrong password",
         test::withPasswords(a, b, c),
         QStringLiteral("丁"),
         LoginOutcome::EndProgram,
         {},
         wrong},
        {"trailing blank",
         test::withPasswords(a, b, c),
         a + QStringLiteral(" "),
         LoginOutcome::EndProgram,
         {},
         wrong},
        {"empty typed, no empty password",
         test::withPasswords(a, b, c),
         {},
         LoginOutcome::EndProgram,
         {},
         wrong},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh folder for each case, because a successful login seals the users table and
        // writes to the log, which would change the start of the next case.
        ProgramFolder program;
        program.writeUsersTable(test.users);
        // The ledger gets the same administrator password as the users table, so the second check
        // on the administrator cannot be what decides a case.
        program.writeLedger(1, test.users.administrator);
        program.start();
        ScriptedDialogs dialogs;

        EXPECT_EQ(loginOk(program.session, typed(test.typed), dialogs, FixedClock()), test.outcome);
        EXPECT_EQ(program.session.roleName, test.role);
        if (test.outcome == LoginOutcome::OpenMainWindow) {
            // Dialog and log line both carry the role's name; for the administrator the dialog
            // reads 您将以 管理员 的身份登录.
            EXPECT_EQ(
                dialogs.texts(Kind::Inform),
                QStringList{QStringLiteral("您将以 ") + test.role + QStringLiteral(" 的身份登录")});
            EXPECT_TRUE(program.usersTableSealed());
            EXPECT_EQ(logFile(program),
                      test.role + QStringLiteral("登录    ") + kNow + QStringLiteral("\r\n"));
        } else {
            ASSERT_EQ(dialogs.calls().size(), 1);
            EXPECT_EQ(dialogs.calls().at(0).kind, Kind::Warn);
            EXPECT_EQ(dialogs.calls().at(0).text, test.message);
            EXPECT_EQ(dialogs.calls().at(0).title, QStringLiteral("警告："));
            // Left as it was opened: deciphered at the start, still plain.
            EXPECT_TRUE(program.usersTablePlain());
            EXPECT_FALSE(fileExists(program.file(kLogFile)));
        }
    }
}

// Mode, box text, the confirmation, its title, the field and the value stored.
// Starts `program` for the setting of `mode`, on a users table with the password 甲 and other
// values of the settings than the cases type.
void startForASetting(ProgramFolder& program, WindowMode mode) {
    // No ledger is written here, so the tests that use this helper also show that a setting is
    // saved or refused without one.
    UsersValues values = test::withPasswords(QStringLiteral("甲"));
    values.deadlineDay = QStringLiteral("10");
    values.reminder = 30;
    values.gasLoss = 1.5f;
    program.writeUsersTable(values);
    program.start();
    program.session.windowMode = mode;
}

TEST(Login, ValueSettingsAreSavedAndEndTheProgram) {
    struct Case {
        WindowMode mode;
        QString box;
        QString message;
        QString title;
        // Field numbers count from 1 while the record list counts from 0, hence the field - 1 when
        // the value is read back.
        int field;
        // The value as read back from the table: a float for 气损, an integer for 提醒, text for jfjzr
        // and b.
        QVariant stored;
    };
    // A deadline day above 28 is cut to it, so 35 is stored and reported as 28. A day of 0 cancels
    // the deadline and stores an empty text, while 0 as gas loss or reminder is an ordinary amount
    // and is stored as 0. A day that is no number, such as 5号, is kept as typed. Only the unit
    // name has a dialog title.
    const Case cases[] = {
        {WindowMode::GasLoss,
         QStringLiteral("2.5"),
         QStringLiteral("月气损额度 2.5 方设置成功.请重新登录"),
         {},
         users::气损,
         2.5f},
        {WindowMode::GasLoss,
         QStringLiteral("0"),
         QStringLiteral("月气损额度 0 方设置成功.请重新登录"),
         {},
         users::气损,
         0.0f},
        {WindowMode::DeadlineDay,
         QStringLiteral("35"),
         QStringLiteral("缴费结止日设置为每月的 28 号.请重新登录"),
         {},
         users::jfjzr,
         QStringLiteral("28")},
        {WindowMode::DeadlineDay,
         QStringLiteral("0"),
         QStringLiteral("缴费结止日已取消.请重新登录"),
         {},
         users::jfjzr,
         QString()},
        {WindowMode::DeadlineDay,
         QStringLiteral("5号"),
         QStringLiteral("缴费结止日设置为每月的 5号 号.请重新登录"),
         {},
         users::jfjzr,
         QStringLiteral("5号")},
        {WindowMode::ReminderAmount,
         QStringLiteral("100"),
         QStringLiteral("提醒额度 100 元设置成功.请重新登录"),
         {},
         users::提醒,
         100},
        {WindowMode::ReminderAmount,
         QStringLiteral("0"),
         QStringLiteral("提醒额度 0 元设置成功.请重新登录"),
         {},
         users::提醒,
         0},
        {WindowMode::UnitName, QStringLiteral("城关燃气站"),
         QStringLiteral("个性化窗口设计成功.请重新登录"), QStringLiteral("好消息："), users::b,
         QStringLiteral("城关燃气站")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.box.toStdString() + " in mode " + std::to_string(int(test.mode)));
        ProgramFolder program;
        startForASetting(program, test.mode);
        ScriptedDialogs dialogs;

        EXPECT_EQ(loginOk(program.session, typed(test.box), dialogs, FixedClock()),
                  LoginOutcome::EndProgram);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls().at(0).kind, Kind::Inform);
        EXPECT_EQ(dialogs.calls().at(0).text, test.message);
        EXPECT_EQ(dialogs.calls().at(0).title, test.title);
        EXPECT_TRUE(program.usersTableSealed());
        const QList<QVariant> record = program.usersRecord();
        // Guards the at() calls below, which need a complete record.
        ASSERT_EQ(record.size(), users::kFieldCount);
        EXPECT_EQ(record.at(test.field - 1), test.stored);
        // Saving one setting must not disturb the administrator's password in the same record.
        EXPECT_TRUE(
            passwordMatches(record.at(users::密码 - 1).toByteArray(), QStringLiteral("甲")));
    }
}

// start finds no users table here, so loginOk has to create one before it can store the unit name.
// Unlike the plain first login, this run ends with the table sealed.
TEST(Login, ASettingOnTheFirstRunCreatesTheUsersTableFirst) {
    ProgramFolder program;
    program.start();
    program.session.windowMode = WindowMode::UnitName;
    ScriptedDialogs dialogs;

    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("城关")), dialogs, FixedClock()),
              LoginOutcome::EndProgram);
    EXPECT_TRUE(program.usersTableSealed());
    EXPECT_EQ(program.usersRecord().value(users::b - 1).toString(), QStringLiteral("城关"));
}

TEST(Login, ASettingTheFieldCannotHoldGoesOnToTheLogin) {
    ProgramFolder program;
    program.writeUsersTable(test::withPasswords(QStringLiteral("甲")));
    program.start();
    program.session.windowMode = WindowMode::ReminderAmount;
    ScriptedDialogs dialogs;

    // 99999 does not fit the 16-bit field: nothing is saved and the text is taken as a password.
    EXPECT_EQ(loginOk(program.session, typed(QStringLiteral("99999")), dialogs, FixedClock()),
              LoginOutcome::EndProgram);
    // The stored password is 甲, so 99999 matches nobody and the run ends with the same warning as
    // a mistyped password.
    EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{QStringLiteral("密码不对")});
    EXPECT_TRUE(dialogs.texts(Kind::Inform).isEmpty());
    EXPECT_EQ(program.usersRecord().value(users::提醒 - 1).toInt(), 0);
}

// Gas loss takes digits with at most three decimals: no sign, exponent, hexadecimal or unit, and
// 1.2345 has one decimal too many. The reminder takes digits only, so a decimal point, thousands
// comma or sign is refused, even in -0. This differs from 99999 above, which is a plain number
// that merely does not fit and so goes on to the login.
TEST(Login, AnAmountThatIsNoPlainNumberIsRefusedAndNothingIsSaved) {
    const QString gasLoss = QStringLiteral("月气损额度不正确,请只填数字(最多三位小数)");
    const QString reminder = QStringLiteral("提醒额度不正确,请只填整数元数");
    const struct {
        WindowMode mode;
        // Plain UTF-8 text, as one case holds 方; it is turned into a QString with fromUtf8 at the
        // call.
        const char* box;
        QString message;
    } cases[] = {
        {WindowMode::GasLoss, "1e2", gasLoss},
        {WindowMode::GasLoss, "2.5方", gasLoss},
        {WindowMode::GasLoss, "-1", gasLoss},
        {WindowMode::GasLoss, "1.2345", gasLoss},
        {WindowMode::GasLoss, "0x10", gasLoss},
        {WindowMode::ReminderAmount, "100.5", reminder},
        {WindowMode::ReminderAmount, "1,000", reminder},
        {WindowMode::ReminderAmount, "+5", reminder},
        {WindowMode::ReminderAmount, "12abc", reminder},
        {WindowMode::ReminderAmount, "-0", reminder},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.box) + " in mode " + std::to_string(int(test.mode)));
        ProgramFolder program;
        startForASetting(program, test.mode);
        ScriptedDialogs dialogs;

        // The window waits for a corrected value; the text is not taken as a password either.
        EXPECT_EQ(
            loginOk(program.session, typed(QString::fromUtf8(test.box)), dialogs, FixedClock()),
            LoginOutcome::Stay);
        EXPECT_EQ(dialogs.texts(Kind::Inform), QStringList{test.message});
        EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
        // After Stay the session may still hold the users table open, so the tables are closed
        // before the record is read back from the folder.
        program.session.engine.closeAll();
        const QList<QVariant> record = program.usersRecord();
        ASSERT_EQ(record.size(), users::kFieldCount);
        // 1.5 and 30 are what startForASetting wrote, so neither amount was touched, whichever one
        // the case tried to set.
        EXPECT_EQ(record.at(users::气损 - 1), 1.5f);
        EXPECT_EQ(record.at(users::提醒 - 1), 30);
        EXPECT_FALSE(fileExists(program.file(kLogFile)));
    }
}

// Without a ledger, a change is turned down in all three modes with one and the same message,
// which speaks of the administrator's password even for the operators.
TEST(Login, NoPasswordChangeBeforeTheLedgerExists) {
    for (const WindowMode mode :
         {WindowMode::AdministratorPassword, WindowMode::OperatorOnePassword,
          WindowMode::OperatorTwoPassword}) {
        SCOPED_TRACE(int(mode));
        ProgramFolder program;
        program.writeUsersTable({});
        program.start();
        program.session.windowMode = mode;
        ScriptedDialogs dialogs;

        EXPECT_EQ(loginOk(program.session, change({}, QStringLiteral("新"), QStringLiteral("新")),
                          dialogs, FixedClock()),
                  LoginOutcome::EndProgram);
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  QStringList{QStringLiteral("您尚未添加用户,没有必要修改管理员密码")});
        EXPECT_EQ(dialogs.calls().size(), 1);
        // The empty password still matches, so 新 was not stored.
        EXPECT_TRUE(passwordMatches(program.usersRecord().value(0).toByteArray(), {}));
    }
}

// A ledger that exists but has no customers gives the same message as a missing one, but it has an
// effect: the administrator's password is cleared. 甲 is gone afterwards and the typed 新 is not
// stored in its place.
TEST(Login, AdministratorPasswordChangeWithAnEmptyLedgerResetsThePassword) {
    ProgramFolder program;
    program.writeUsersTable(test::withPasswords(QStringLiteral("甲")));
    program.writeLedger(0, {});
    program.start();
    program.session.windowMode = WindowMode::AdministratorPassword;
    ScriptedDialogs dialogs;

    EXPECT_EQ(loginOk(program.session,
                      change(QStringLiteral("甲"), QStringLiteral("新"), QStringLiteral("新")),
                      dialogs, FixedClock()),
              LoginOutcome::EndProgram);
    EXPECT_EQ(dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("您尚未添加用户,没有必要修改管理员密码")});
    EXPECT_TRUE(program.usersRecord().value(users::密码 - 1).toByteArray().isEmpty());
}

// Both copies have to change together. If only one did, the next administrator login would fail
// its comparison with the other, as the test with the differing ledger copy shows.
TEST(Login, AdministratorPasswordChangeUpdatesBothCopiesAndTheNextLoginUsesIt) {
    ProgramFolder program;
    program.writeUsersTable(test::withPasswords(QStringLiteral("甲"), QStringLiteral("乙")));
    program.writeLedger(3, QStringLiteral("甲"));
    // An earlier line in the log shows that the change is appended and does not replace what was
    // there.
    ASSERT_TRUE(saveLog(program.path(), QStringLiteral("旧的一行\r\n")));
    program.start();
    program.session.windowMode = WindowMode::AdministratorPassword;
    ScriptedDialogs dialogs;

    EXPECT_EQ(
        loginOk(program.session,
                change(QStringLiteral("甲"), QStringLiteral("新密码"), QStringLiteral("新密码")),
                dialogs, FixedClock()),
        LoginOutcome::EndProgram);
    EXPECT_EQ(dialogs.texts(Kind::Inform),
              QStringList{QStringLiteral("管理员密码已更换.请重新登录")});
    EXPECT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(program.usersTableSealed());
    EXPECT_EQ(logFile(program),
              QStringLiteral("旧的一行\r\n管理员密码已更换    ") + kNow + QStringLiteral("\r\n"));
    const QByteArray stored = program.usersRecord().value(users::密码 - 1).toByteArray();
    EXPECT_TRUE(passwordMatches(stored, QStringLiteral("新密码")));
    EXPECT_FALSE(passwordMatches(stored, QStringLiteral("甲")));
    EXPECT_FALSE(stored.contains("新密码")); // never in the clear
    EXPECT_TRUE(passwordMatches(program.ledgerAdministratorCopy(), QStringLiteral("新密码")));

    // The next run logs in with the new password.
    Session next;
    // A separate session on the same folder stands in for a restart. Nothing carries over in
    // memory, so the login depends on the sealed files alone.
    next.programFolder = program.path();
    ASSERT_TRUE(openUsersTable(next.engine, next.programFolder));
    ScriptedDialogs nextDialogs;
    // Opening the main window proves more than the two checks above: both stored copies must
    // accept the new password in a real login.
    EXPECT_EQ(loginOk(next, typed(QStringLiteral("新密码")), nextDialogs, FixedClock()),
              LoginOutcome::OpenMainWindow);
    EXPECT_EQ(next.roleName, kAdministratorRole);
}

TEST(Login, OperatorPasswordChangesStoreTheNewPassword) {
    struct Case {
        WindowMode mode;
        int field;
        QString role;
        // The operator's own present password, which has to be typed as the old one.
        QString old;
    };
    const Case cases[] = {
        {WindowMode::OperatorOnePassword, users::操一, kOperatorOneRole, QStringLiteral("乙")},
        {WindowMode::OperatorTwoPassword, users::操二, kOperatorTwoRole, QStringLiteral("丙")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.mode));
        ProgramFolder program;
        program.writeUsersTable(
            test::withPasswords(QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")));
        // The ledger needs at least one customer, or the change would be turned down before the
        // passwords are looked at.
        program.writeLedger(1, QStringLiteral("甲"));
        program.start();
        program.session.windowMode = test.mode;
        ScriptedDialogs dialogs;

        EXPECT_EQ(loginOk(program.session,
                          change(test.old, QStringLiteral("新"), QStringLiteral("新")), dialogs,
                          FixedClock()),
                  LoginOutcome::EndProgram);
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  QStringList{test.role + QStringLiteral("密码已更换.请重新登录")});
        EXPECT_TRUE(program.usersTableSealed());
        EXPECT_EQ(logFile(program),
                  test.role + QStringLiteral("密码已更换    ") + kNow + QStringLiteral("\r\n"));
        const QList<QVariant> record = program.usersRecord();
        EXPECT_TRUE(
            passwordMatches(record.value(test.field - 1).toByteArray(), QStringLiteral("新")));
        // An operator's change writes to that operator's field only; the administrator's 甲 must
        // still match.
        EXPECT_TRUE(
            passwordMatches(record.value(users::密码 - 1).toByteArray(), QStringLiteral("甲")));
    }
}

TEST(Login, RefusedPasswordChangesChangeNothing) {
    struct Case {
        const char* what;
        WindowMode mode;
        LoginBoxes boxes;
        // The administrator's password as the ledger holds it. It differs from the users table's 甲
        // in one case only, where that difference alone must cause the refusal.
        QString ledgerCopy;
    };
    const QString a = QStringLiteral("甲"), b = QStringLiteral("乙"), n = QStringLiteral("新");
    // Another person's password does not count as the old one: operator one is refused with the
    // administrator's 甲, and operator two with operator one's 乙. The repeated password is compared
    // exactly, so 新 followed by a blank differs from 新.
    const Case cases[] = {
        {"administrator, wrong old password", WindowMode::AdministratorPassword, change(b, n, n),
         a},
        {"administrator, new passwords differ", WindowMode::AdministratorPassword,
         change(a, n, n + QStringLiteral(" ")), a},
        {"administrator, ledger copy differs", WindowMode::AdministratorPassword, change(a, n, n),
         QStringLiteral("别的")},
        {"operator one, wrong old password", WindowMode::OperatorOnePassword, change(a, n, n), a},
        {"operator two, wrong old password", WindowMode::OperatorTwoPassword, change(b, n, n), a},
        {"operator one, new passwords differ", WindowMode::OperatorOnePassword, change(b, n, a), a},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ProgramFolder program;
        program.writeUsersTable(test::withPasswords(a, b, QStringLiteral("丙")));
        program.writeLedger(1, test.ledgerCopy);
        program.start();
        program.session.windowMode = test.mode;
        ScriptedDialogs dialogs;

        EXPECT_EQ(loginOk(program.session, test.boxes, dialogs, FixedClock()),
                  LoginOutcome::EndProgram);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls().at(0).kind, Kind::Warn);
        // One text covers a wrong old password, new passwords that differ and a differing ledger
        // copy, so the dialog does not tell which of them applied.
        EXPECT_EQ(dialogs.calls().at(0).text, QStringLiteral("旧密码不符或者两次输入新密码不一样"));
        EXPECT_EQ(dialogs.calls().at(0).title, QStringLiteral("警告："));
        const QList<QVariant> record = program.usersRecord();
        EXPECT_TRUE(passwordMatches(record.value(users::密码 - 1).toByteArray(), a));
        EXPECT_TRUE(passwordMatches(record.value(users::操一 - 1).toByteArray(), b));
        // Compared with the copy this case wrote, not with 甲, so the differing copy must also
        // survive the refusal unchanged.
        EXPECT_TRUE(passwordMatches(program.ledgerAdministratorCopy(), test.ledgerCopy));
        // A refused change leaves no trace in the log; as no log was saved beforehand, the file
        // must not even exist.
        EXPECT_FALSE(fileExists(program.file(kLogFile)));
    }
}

} // namespace
} // namespace vt
