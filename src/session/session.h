#pragma once

#include "platform/fen.h"
#include "platform/instance_lock.h"
#include "session/print_settings.h"
#include "session/window_mode.h"
#include "store/receipt_stubs.h"
#include "store/record_table.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace vt {

// The run-wide state: one instance for the whole run, created at program entry and reachable from
// every window. Not copyable (it owns the open tables of the run).
struct Session {
    QString programFolder;

    // Tells a window which command opened it; in the login window what OK performs (None: log in).
    WindowMode windowMode = WindowMode::None;
    // "管理员", "操作员一" or "操作员二" after a successful login.
    QString roleName;

    // Settings of the users table, loaded at every OK of the login window.
    QString unitName;
    qint16 reminderAmount = 0; // yuan; 0 = no arrears reminder
    QString deadlineDayText;   // "1" … "28" or empty
    float monthlyGasLoss = 0;  // cubic metres

    // Whether a meter reading far from the customer's recent volumes asks first ("jc" of "[hlx]"
    // in peizi.ini), read at the start and after a restore.
    bool readingVolumeCheck = true;

    // The whole log text, read at login and appended to in memory (see appendLog).
    QString logText;

    // Window colours as 24-bit BGR values.
    int backgroundColour = 0;
    int textColour = 0;
    // Font of all balloon tooltips.
    QString tooltipFontName = QStringLiteral("宋体");

    // The archive shown in history mode; empty when the current data is shown.
    QString viewedBackupName;
    // Set while the ledger shown is one unpacked from an archive into "temp" (view history),
    // whatever the archive's name: the commands that change data are disabled, and nothing of
    // the viewed data is ever written into the program folder's files.
    bool showingBackup = false;
    // Record number the main window returns to after a command.
    int returnPosition = 0;
    // Late fee of the current customer, as last computed.
    Fen currentLateFee;
    // Page settings of the main window's grid, read from peizi.ini when the main window opens.
    PrintSettings printSettings;
    // Page setup of the print table (paper, orientation, margins, page-number position); kept
    // for the run, except that closing the print preview sets the page-number position to 0.
    PrintSettings printTableSetup;
    // Pause after a successful meter reading; tests set 0.
    int readingPauseMs = 1000;
    // Set when the clerk answers No to the batch settlement's viewing question: the question is
    // not asked again in this run.
    bool batchViewingStopped = false;

    // The lock on "veltrane.lock" of the program folder, held from startProgram to the end of the
    // run, so that only one copy (of any user) works on the program folder's files.
    std::unique_ptr<InstanceLock> folderLock;

    // The open tables of the run.
    TableEngine engine;
    // The receipt stubs (kReceiptStubFile), opened when first used.
    ReceiptStubs receiptStubs;
    // Set once the closing procedure has run, so that it never runs twice.
    bool closingDone = false;

    // --- the customer window's run-wide values ---
    // The customer last read successfully in this stay of the customer window; empty otherwise.
    QString lastReadCustomerName;
    // The customer last submitted with "确认添加": only the two duplicate checks of adding use it.
    QString lastAddedName;
    QString lastAddedNumber;
    QString lastAddedAddress;
    // What changed in names, numbers or addresses since the customer window opened, so that the
    // main window's search lists and tree are rebuilt on the way back.
    enum class CustomerListChange { None, Modified, Added, Deleted };
    CustomerListChange customerListChange = CustomerListChange::None;
    // The village of the customer before whom an insertion goes.
    QString insertionVillage;

    // Absolute path of a file (or folder) of the program folder.
    QString file(const QString& name) const;
};

// Appends the log line of `event` at `now` to the in-memory log text and, durably, to "日志.txt",
// so that a crash loses no line. The whole-text writes of the log stay where they are.
void appendLog(Session& session, const QString& event, const QDateTime& now);
// Appends `line` (already complete with its "\r\n") as it stands, in memory and durably.
void appendLogText(Session& session, const QString& line);

} // namespace vt
