#pragma once

#include "platform/dialogs.h"
#include "platform/instance_lock.h"

#include <QString>

namespace vt {

struct Session;

// The first-run terms-of-use question and the hint shown after it is accepted.
inline const QString kTermsTitle = QStringLiteral("严正申明：");
extern const QString kTermsText;
inline const QString kFirstRunHint = QStringLiteral("第一次使用密码为空直接回车即可");
inline const QString kFirstRunHintTitle = QStringLiteral("温馨提示：");
inline const QString kAlreadyRunningMessage = QStringLiteral("该程序已经在运行");
inline const QString kRestoreUnfinishedAtStartMessage =
    QStringLiteral("上次的恢复数据没有完成,现在也无法把数据还原(磁盘可能已满),"
                   "请腾出磁盘空间后重新启动程序");

// The caption the login window is built with.
inline const QString kStoredLoginCaption = QStringLiteral("Veltrane2008.9.8");
// Tooltip of the login window's picture, prompt label and OK label.
inline const QString kLoginWindowTooltip =
    QStringLiteral("设置菜单下可以修改密码\r\n缴费结止日、欠费提醒等");

enum class StartupResult { ShowLogin, End };

// What happens before the login window waits for a password, in this order: the single-instance
// locks, first the machine-wide `lock`, then "veltrane.lock" in the program folder, kept in
// session.folderLock (either held by a running copy: "该程序已经在运行" and End; a machine-wide
// lock that cannot be made at all: go on unguarded; a folder lock that cannot be taken:
// folderLockFailedMessage and End, nothing read or written), a restore interrupted by a crash is
// finished (finishPendingRestore), the at-rest password (a peizi.ini that cannot be read: its
// path named, End), the users table (opened, deciphered when needed; when it cannot be, what is
// wrong and where, and End; on the first run the terms of use are asked with the warning icon,
// any answer but Yes ends, Yes shows the first-run hint), and the colours from peizi.ini. `lock`
// must stay alive for the whole run.
StartupResult startProgram(Session& session, InstanceLock& lock, Dialogs& dialogs);

// The warning when the program folder's lock file cannot be opened or locked.
QString folderLockFailedMessage(const QString& lockPath);

// The login window's caption: the unit name of the open users table followed by "Veltrane", or
// "Veltrane2008.9.8" when there is no unit name (or no users table yet).
QString loginCaption(Session& session); // switches tables back as they were

} // namespace vt
