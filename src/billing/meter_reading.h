#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/ledger_record.h"

#include <QString>

namespace vt {

struct Session;

// The boxes of the customer window in reading mode, as typed.
struct ReadingBoxes {
    QString name;            // 用户名称 (the log line names the customer as the box shows it)
    QString newReading;      // 本期止码
    QString previousReading; // 上期止码
    QString date;            // 抄录日期: a long date or eight digits
};

struct ReadingOutcome {
    enum class Result {
        Refused,     // a check failed (its message was shown) or the clerk answered No to the
                     // volume question: nothing was written
        Posted,      // the reading and its charge are in the ledger
        WriteFailed, // the write failed: nothing was written; the window closes
    };
    enum class Focus { Unchanged, DateBox, NewReadingBox };

    Result result = Result::Refused;
    Focus focus = Focus::Unchanged;
    // The reminder label's new text; empty = leave it.
    QString reminderText;
};

// "确  定" in reading mode, on ledger record `record`: the checks, the volume question of
// implausibleReadingQuestion (when session.readingVolumeCheck; No is a refusal with the focus on
// the new reading box), the undo copy in "抄表备份",
// the shifted readings, the charge and its deadline, the reading record and the log line, all of
// the ledger's changes in one transaction. Sets the last-read customer name and the return
// position. Boxes that pass the checks on a handle that stands on no customer (standOn) are a
// failed write: nothing is written. From the checks on, the ledger is current at the record's
// number; the window then pauses, moves on to the next record and sets itself up again.
ReadingOutcome postMeterReading(Session& session, const LedgerRecord& record,
                                const ReadingBoxes& boxes, Dialogs& dialogs, const Clock& clock);

} // namespace vt
