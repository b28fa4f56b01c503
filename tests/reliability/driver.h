#pragma once

#include "app/ledger_cursor.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vt::test {

// The program run without windows: it starts on a program folder as the program does (instance
// locks, an interrupted restore finished, the users table, the login of the administrator with
// an empty password, the ledger opened and prepared) and then performs steps given as text lines
// through the same core calls the windows make. Dialog answers come from a ScriptedDialogs made
// for each step: the answers the step itself implies, then those queued by "answer" lines.
//
// Steps (a customer CUST is "#N" for record number N, else the 用户编号):
//   now YYYY-MM-DDTHH:MM:SS          the clock's time from now on
//   answer yes|no|cancel|text:T|number:N|integer:N|file:PATH   queued for the next step
//   reading CUST VALUE [DATE]        meter reading (date: today's long date by default)
//   payment CUST FEE [CASH]          counter payment (cash: fee plus the late fee by default);
//                                    reported "committed payment NUMBER FEE receipt R", R being
//                                    the number printed on the payment's own receipt
//   cancel-payment CUST | cancel-reading CUST
//   add KEY=VALUE...                 a customer at the end (keys: name address number reading
//                                    date share minimum arrears price commercial reader remark
//                                    loss balance)
//   insert CUST KEY=VALUE...         a customer before CUST
//   modify CUST KEY=VALUE...         the boxes filled from the record, then the keys given
//   delete CUST
//   settle CUST COUNT                batch settlement of COUNT customers from CUST, no viewing
//   adjust-prices FROM TO
//   backup                           temporary backup
//   restore ARCHIVE
//   reorder                          "修改 ID" with the ids typed in reverse record order
//   close                            the closing procedure (no daily archive), then the end;
//                                    "committed close", followed by the warnings it gave
//   position LEFT TOP                the main window's place saved to "peizi.ini"
//   caches                           the village tree and the search lists, as the main window
//                                    opens them (cache files read, or built and written)
//   crash now                        the process dies at once (SIGKILL)
//   crash billing|replace|restore N  the process dies when that step hook reaches step N
//                                    (billing/step_hook.h, TableEngine::setReplaceStepHook,
//                                    backup/restore_swap.h)
// The environment variable VT_DRIVER_CRASH="KIND N" arms a crash before the start (for the
// ledger upgrade and the deciphering the start does).
// Every step answers one line: "committed <what>" when it changed the data (after the change is
// on the disk), "refused <step> <messages>" or "failed <step> <messages>" otherwise.
// Arms a crash of this process as the "crash" step does; false for an unknown kind.
bool armCrash(const QString& kind, int step);

class Driver {
public:
    explicit Driver(const QString& programFolder);
    ~Driver();

    // The program's start. False (with the reason in `error`) when it did not reach the ledger.
    bool start(QString& error);
    // Runs one step; its report line (without a line end). Empty for blank and comment lines.
    QString run(const QString& line);
    bool closed() const { return closed_; }
    Session& session() { return session_; }

private:
    bool selectCustomer(const QString& customer);
    QString customerNumber() const;
    QString customerStep(const QString& verb, const QStringList& words);

    Session session_;
    // The main window's place in the ledger: the customer a step works on.
    LedgerCursor ledger_{session_};
    std::unique_ptr<InstanceLock> machineLock_;
    FixedClock clock_;
    QStringList queuedAnswers_;
    bool closed_ = false;
};

} // namespace vt::test
