#include "app/login.h"

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/typed_number.h"
#include "session/session.h"
#include "session/users_settings.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/passwords.h"
#include "store/users_table.h"

#include <QVariant>
#include <limits>
#include <optional>

namespace vt {

namespace {

const QString kNoCustomersMessage = QStringLiteral("您尚未添加用户,没有必要修改管理员密码");
const QString kPasswordChangeRefused = QStringLiteral("旧密码不符或者两次输入新密码不一样");
const QString kWrongPassword = QStringLiteral("密码不对");
const QString kWarningTitle = QStringLiteral("警告：");

// Makes the users table current at its one record. False when it is not open or holds no record:
// its values then count as unreadable.
bool usersRecordCurrent(TableEngine& engine) {
    if (!engine.isOpen(kUsersAlias) || !engine.setCurrent(kUsersAlias))
        return false;
    if (engine.recordCount() < 1)
        return false;
    engine.goTo(1);
    return true;
}

// A stored password of the users table; nullopt when the table cannot be read, so that an
// unreadable table never passes for one without passwords.
std::optional<QByteArray> storedPassword(TableEngine& engine, users::Field field) {
    if (!usersRecordCurrent(engine))
        return std::nullopt;
    return engine.read(field).toByteArray();
}

bool matches(const std::optional<QByteArray>& stored, const QString& typed) {
    return stored && passwordMatches(*stored, typed);
}

// The administrator's copy in the ledger's record 1; empty when the ledger holds no record.
QByteArray ledgerAdministratorPassword(TableEngine& engine) {
    if (!engine.setCurrent(kLedgerAlias) || engine.recordCount() < 1)
        return {};
    engine.goTo(1);
    return engine.read(ledger::hd).toByteArray();
}

// Opens the ledger unless an earlier OK left it open. False when it cannot be opened.
bool ledgerOpen(Session& session) {
    return session.engine.isOpen(kLedgerAlias) || openLedger(session.engine, session.programFolder);
}

bool modifyUsers(Session& session, users::Field field, const QVariant& value) {
    return usersRecordCurrent(session.engine) && session.engine.modify({{field, value}});
}

// Step 2: the run-wide values from the users table (empty values when it cannot be read).
void loadSettings(Session& session) {
    applyUsersSettings(session, readUsersSettings(session.engine));
}

// How a value setting went: saved (the program then ends), not a value setting or not written
// (the OK action goes on), or refused as typed (told; nothing written, the window waits).
enum class ValueSaved { Saved, NotSaved, Refused };

// Step 4: a value setting.
ValueSaved saveValueSetting(Session& session, const QString& boxText, Dialogs& dialogs) {
    switch (session.windowMode) {
    case WindowMode::GasLoss: {
        // The whole text is the amount, as in the customer window's 月气损; empty is 0.
        const TypedNumber number = readTypedNumber(boxText, kReadingRule);
        if (!number.isNumber() && number.kind != TypedNumber::Kind::Empty) {
            dialogs.inform(QStringLiteral("月气损额度不正确,请只填数字(最多三位小数)"));
            return ValueSaved::Refused;
        }
        if (number.value > double(std::numeric_limits<float>::max()))
            return ValueSaved::NotSaved; // the field cannot hold it
        if (!modifyUsers(session, users::气损, QVariant(float(number.value))))
            return ValueSaved::NotSaved;
        dialogs.inform(QStringLiteral("月气损额度 ") + boxText +
                       QStringLiteral(" 方设置成功.请重新登录"));
        break;
    }
    case WindowMode::DeadlineDay: {
        QString day = boxText;
        if (amountGt(textToNumber(day), 28))
            day = QStringLiteral("28");
        if (day == QStringLiteral("0"))
            day.clear();
        day = cutToGbkWidth(day, 20);
        if (!modifyUsers(session, users::jfjzr, QVariant(day)))
            return ValueSaved::NotSaved;
        if (!day.isEmpty())
            dialogs.inform(QStringLiteral("缴费结止日设置为每月的 ") + day +
                           QStringLiteral(" 号.请重新登录"));
        else
            dialogs.inform(QStringLiteral("缴费结止日已取消.请重新登录"));
        break;
    }
    case WindowMode::ReminderAmount: {
        // Whole yuan, as the 16-bit field stores it; empty is 0.
        const TypedNumber number = readTypedNumber(boxText, kCountRule);
        if (!number.isNumber() && number.kind != TypedNumber::Kind::Empty) {
            dialogs.inform(QStringLiteral("提醒额度不正确,请只填整数元数"));
            return ValueSaved::Refused;
        }
        if (number.value > std::numeric_limits<qint16>::max())
            return ValueSaved::NotSaved; // the 16-bit field cannot hold it
        if (!modifyUsers(session, users::提醒, QVariant(int(number.value))))
            return ValueSaved::NotSaved;
        dialogs.inform(QStringLiteral("提醒额度 ") + boxText +
                       QStringLiteral(" 元设置成功.请重新登录"));
        break;
    }
    case WindowMode::UnitName:
        if (!modifyUsers(session, users::b, QVariant(cutToGbkWidth(boxText, 30))))
            return ValueSaved::NotSaved;
        dialogs.inform(QStringLiteral("个性化窗口设计成功.请重新登录"), QStringLiteral("好消息："));
        break;
    default:
        return ValueSaved::NotSaved;
    }
    sealUsersTable(session.engine, session.programFolder);
    return ValueSaved::Saved;
}

// The administrator's password change (old password matching the users table, new = again).
LoginOutcome changeAdministratorPassword(Session& session, const LoginBoxes& boxes,
                                         Dialogs& dialogs, const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!ledgerOpen(session)) {
        dialogs.warn(kPasswordChangeRefused, kWarningTitle);
        return LoginOutcome::EndProgram;
    }
    std::ignore = engine.setCurrent(kLedgerAlias); // open, checked above
    if (engine.recordCount() < 1) {
        // Without customers there is nothing to protect: the password is reset.
        modifyUsers(session, users::密码, QVariant(QByteArray()));
        dialogs.inform(kNoCustomersMessage);
        return LoginOutcome::EndProgram;
    }
    if (!passwordMatches(ledgerAdministratorPassword(engine), boxes.oldPassword)) {
        dialogs.warn(kPasswordChangeRefused, kWarningTitle);
        return LoginOutcome::EndProgram;
    }

    // Both copies get the same string. Should the second write fail, the first is taken back,
    // so that the two copies never disagree.
    const std::optional<QByteArray> oldStored = storedPassword(engine, users::密码);
    const QByteArray newStored = hashPassword(boxes.password);
    if (!oldStored || !modifyUsers(session, users::密码, QVariant(newStored)))
        return LoginOutcome::EndProgram;
    std::ignore = engine.setCurrent(kLedgerAlias); // open, checked above
    engine.goTo(1);
    if (!engine.modify({{ledger::hd, QVariant(newStored)}})) {
        modifyUsers(session, users::密码, QVariant(*oldStored));
        return LoginOutcome::EndProgram;
    }

    dialogs.inform(QStringLiteral("管理员密码已更换.请重新登录"));
    appendLog(session, QStringLiteral("管理员密码已更换"), clock.now());
    engine.closeAll();
    saveLog(session.programFolder, session.logText);
    sealUsersTable(engine, session.programFolder);
    return LoginOutcome::EndProgram;
}

// An operator's password change (old password matching the operator's field, new = again).
LoginOutcome changeOperatorPassword(Session& session, users::Field field, const QString& role,
                                    const LoginBoxes& boxes, Dialogs& dialogs, const Clock& clock) {
    if (!modifyUsers(session, field, QVariant(hashPassword(boxes.password))))
        return LoginOutcome::EndProgram;
    dialogs.inform(role + QStringLiteral("密码已更换.请重新登录"));
    appendLog(session, role + QStringLiteral("密码已更换"), clock.now());
    sealUsersTable(session.engine, session.programFolder);
    saveLog(session.programFolder, session.logText);
    return LoginOutcome::EndProgram;
}

// Step 5: a password change. Ends the program on every path.
LoginOutcome changePassword(Session& session, const LoginBoxes& boxes, Dialogs& dialogs,
                            const Clock& clock) {
    if (!fileExists(session.file(kLedgerFile))) {
        dialogs.inform(kNoCustomersMessage);
        return LoginOutcome::EndProgram;
    }
    TableEngine& engine = session.engine;
    const bool newTwice = boxes.password == boxes.confirm;
    const WindowMode mode = session.windowMode;
    if (mode == WindowMode::AdministratorPassword && newTwice &&
        matches(storedPassword(engine, users::密码), boxes.oldPassword))
        return changeAdministratorPassword(session, boxes, dialogs, clock);
    if (mode == WindowMode::OperatorOnePassword && newTwice &&
        matches(storedPassword(engine, users::操一), boxes.oldPassword))
        return changeOperatorPassword(session, users::操一, kOperatorOneRole, boxes, dialogs,
                                      clock);
    if (mode == WindowMode::OperatorTwoPassword && newTwice &&
        matches(storedPassword(engine, users::操二), boxes.oldPassword))
        return changeOperatorPassword(session, users::操二, kOperatorTwoRole, boxes, dialogs,
                                      clock);
    dialogs.warn(kPasswordChangeRefused, kWarningTitle);
    return LoginOutcome::EndProgram;
}

LoginOutcome loggedIn(Session& session, const QString& role, Dialogs& dialogs, const Clock& clock) {
    session.roleName = role;
    dialogs.inform(QStringLiteral("您将以 ") + role + QStringLiteral(" 的身份登录"));
    appendLog(session, role + QStringLiteral("登录"), clock.now());
    return LoginOutcome::OpenMainWindow;
}

// Steps 6 to 8: the password typed decides the role; the administrator is tried first.
LoginOutcome logIn(Session& session, const QString& typed, Dialogs& dialogs, const Clock& clock) {
    TableEngine& engine = session.engine;
    if (matches(storedPassword(engine, users::密码), typed)) {
        if (!fileExists(session.file(kLedgerFile))) {
            // No ledger yet: the users table stays open and plain for this run.
            return loggedIn(session, kAdministratorRole, dialogs, clock);
        }
        // A ledger that cannot be opened is told as what it is; the password was right.
        const TableAccess ledger = engine.isOpen(kLedgerAlias)
                                       ? TableAccess::Done
                                       : openLedgerChecked(engine, session.programFolder);
        if (ledger != TableAccess::Done) {
            dialogs.warn(
                tableAccessProblem(ledger, session.file(kLedgerFile), session.programFolder));
            return LoginOutcome::Stay;
        }
        if (!passwordMatches(ledgerAdministratorPassword(engine), typed))
            return LoginOutcome::Stay;
        sealUsersTable(engine, session.programFolder);
        return loggedIn(session, kAdministratorRole, dialogs, clock);
    }
    if (matches(storedPassword(engine, users::操一), typed)) {
        sealUsersTable(engine, session.programFolder);
        return loggedIn(session, kOperatorOneRole, dialogs, clock);
    }
    if (matches(storedPassword(engine, users::操二), typed)) {
        sealUsersTable(engine, session.programFolder);
        return loggedIn(session, kOperatorTwoRole, dialogs, clock);
    }
    dialogs.warn(kWrongPassword, kWarningTitle);
    return LoginOutcome::EndProgram;
}

} // namespace

LoginOutcome loginOk(Session& session, const LoginBoxes& boxes, Dialogs& dialogs,
                     const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!fileExists(session.file(kUsersFile))) {
        if (!createUsersTable(engine, session.programFolder)) {
            dialogs.inform(kUsersCreateFailedMessage);
            return LoginOutcome::EndProgram;
        }
    } else if (!engine.isOpen(kUsersAlias)) {
        // Open since the start (which refuses to go on without it) unless closed since; one more
        // try. A table that cannot be opened is reported as what it is, never as a wrong password.
        const TableAccess users = openUsersTableChecked(engine, session.programFolder);
        if (users != TableAccess::Done) {
            dialogs.warn(
                tableAccessProblem(users, session.file(kUsersFile), session.programFolder));
            return LoginOutcome::EndProgram;
        }
    }

    loadSettings(session);
    session.logText = loadLog(session.programFolder);

    switch (saveValueSetting(session, boxes.password, dialogs)) {
    case ValueSaved::Saved:
        return LoginOutcome::EndProgram;
    case ValueSaved::Refused:
        return LoginOutcome::Stay;
    case ValueSaved::NotSaved:
        break;
    }
    if (boxes.confirmVisible)
        return changePassword(session, boxes, dialogs, clock);
    return logIn(session, boxes.password, dialogs, clock);
}

} // namespace vt
