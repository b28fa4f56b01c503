#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/window_mode.h"

#include <QString>
#include <QtGlobal>

namespace vt {

struct Session;

// The role names.
inline const QString kAdministratorRole = QStringLiteral("管理员");
inline const QString kOperatorOneRole = QStringLiteral("操作员一");
inline const QString kOperatorTwoRole = QStringLiteral("操作员二");

// The texts of the login window's boxes when OK is clicked.
struct LoginBoxes {
    QString oldPassword;         // shown only while a password is changed
    QString password;            // the password, or the value of a setting
    QString confirm;             // the new password again
    bool confirmVisible = false; // a password is being changed
};

enum class LoginOutcome {
    Stay,           // nothing more happens; the login window waits again
    EndProgram,     // the run is over (a setting saved, a wrong password, a password change)
    OpenMainWindow, // logged in: the role is in the session
};

// The OK action of the login window: prepares the users table and the run-wide values, saves a
// value setting, changes a password, or logs in, as the window mode and the boxes say. Every
// message goes through `dialogs`; log lines carry `clock`'s now.
LoginOutcome loginOk(Session& session, const LoginBoxes& boxes, Dialogs& dialogs,
                     const Clock& clock);

} // namespace vt
