#pragma once

#include "billing/undo_copy.h"

#include <QString>
#include <functional>

namespace vt {

class Clock;
class Dialogs;
struct Session;

// What one kind of cancel (of a reading, of a payment) says, and where its copies are.
struct UndoCancelTexts {
    QString folder;     // kReadingUndoFolder or kPaymentUndoFolder
    QString missing;    // the record has no copy (an information box)
    QString unreadable; // the record's copy does not open
    QString failed;     // the copy could not be put back
    // Whether `unreadable` and `failed` are shown as warnings, else as information boxes.
    bool failuresWarn = false;
    // The question, from the customer's name and the copy's date-time.
    std::function<QString(const QString& name, const QString& copiedAt)> question;
    // The log line's event, from the ledger on the record before the cancel and the copy.
    std::function<QString(const TableEngine& engine, const UndoCopy& copy)> logEvent;
};

enum class UndoCancelResult { Unchanged, Failed, Done };

// Puts ledger record `record` back as its undo copy in `texts.folder` took it: finds the
// record's own copy, asks, puts it back in one step and writes one log line. Only the copy taken
// from this record is ever put back. Unchanged, without a word, when the handle stands on no
// customer (standOn). The ledger is current at the record's number afterwards. Runs the billing
// step hook (1, 2, 3 as putBackUndoCopy, then 4 log line written).
UndoCancelResult cancelFromUndoCopy(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                                    const Clock& clock, const UndoCancelTexts& texts);

} // namespace vt
