#pragma once

#include "store/customer_ledger.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vt {

struct Session;

// The reminders the main window shows when it opens. Both lists are "qd.kvr", shown in the table
// browser with the window mode that names the list.
inline const QString kReminderListFile = QStringLiteral("qd.kvr");
inline constexpr qint16 kReadingReminderMode = 3815;
inline constexpr qint16 kArrearsReminderMode = 3715;
inline const QString kReadingReminderMessage = QStringLiteral("有用户需要抄表"); // default title
inline const QString kArrearsReminderMessage = QStringLiteral("有人拖欠气费!");
inline const QString kArrearsReminderTitle = QStringLiteral("温馨提示：");

// The menu and context-menu items disabled for the operators (each name once; "本月抄表" is in
// both the menu and the context menu).
QStringList operatorDisabledCommands();
// The toolbar buttons disabled for the operators, by the index the toolbar reports: add a
// customer, this month's reading.
QList<int> operatorDisabledToolbarButtons();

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
