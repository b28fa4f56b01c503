#pragma once

#include "app/commands.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vt {

struct Session;

// The reminders the main window shows when it opens. Both lists are "qd.kvr", shown in the table
// browser with the window mode that names the list.
inline const QString kReadingReminderMessage = QStringLiteral("有用户需要抄表"); // default title
inline const QString kArrearsReminderMessage = QStringLiteral("有人拖欠气费!");
inline const QString kArrearsReminderTitle = QStringLiteral("温馨提示：");

// The commands the operators may not use, wherever they are shown (menu, toolbar, tree menu):
// those the command table (app/command_table.h) keeps to the administrator.
QList<CommandId> operatorDisabledCommands();
// The commands that change data, disabled while a backup is viewed (history mode): those the
// command table marks as changing data.
QList<CommandId> historyModeDisabledCommands();
// True when the role of the run may use the command.
bool roleAllows(const Session& session, CommandId command);
// True while a backup is viewed instead of the current data.
bool inHistoryMode(const Session& session);
// The one enable rule of every command: it has its operation, the role may use it, and it does
// not change data while a backup is viewed.
bool commandEnabled(const Session& session, CommandId command, bool hasOperation);

bool isAdministrator(const Session& session);

// The main window's caption: the unit name followed by "Veltrane系统", or the stored caption
// "天然气Veltrane系统" when no unit name is set.
inline const QString kStoredMainCaption = QStringLiteral("天然气Veltrane系统");
QString mainWindowCaption(const Session& session);

// Makes the month folders "1" … "12" of the program folder where they are missing.
void makeMonthFolders(const QString& programFolder);

// Opens the ledger, creating it when missing and upgrading an older layout; on Ready it is the
// current table at its first record. On CreateFailed the window shows kLedgerCreateFailedMessage
// and ends the program.
PrepareLedgerResult openAndPrepareLedger(Session& session);

// Reading reminder: the number of ledger records read more than 90 and fewer than 1800 days
// before `now`; when there are any, makes the list "qd.kvr". The ledger stays current, at its
// first record.
int makeReadingReminderList(Session& session, const QDateTime& now);

// Arrears reminder: with a reminder amount above 0, the number of ledger records owing at least
// that amount; when there are any, makes the list "qd.kvr". The ledger stays current, at its
// first record.
int makeArrearsReminderList(Session& session);

} // namespace vt
