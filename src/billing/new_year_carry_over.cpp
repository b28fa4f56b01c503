/*
 * Starts a new year: zeroes the yearly totals in the ledger, then sets the old log aside and
 * begins a new one. The log is touched only once the batch has succeeded, so a failed carry-over
 * leaves it running on.
 */
#include "billing/batch_operations.h"
#include "billing/batch_step.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/program_files.h"

namespace vt {

namespace {

// The year's log becomes "旧日志.txt" (replacing last year's) and the new log holds one line.
void closeYearLog(Session& session, const QDateTime& now) {
    const QString line =
        QStringLiteral("新年结转     ") + longDateTime(now) + QStringLiteral("\r\n");
    // The session's text is saved first so that the file moved away holds the whole log. If the
    // save fails, the move is not tried.
    if (!saveLog(session.programFolder, session.logText) ||
        !moveReplacing(session.file(kLogFile), session.file(kOldLogFile))) {
        // The year's log stays where it is; the carry-over is noted in it.
        appendLogText(session, line);
        return;
    }
    // The text in memory is replaced only after the move; otherwise the next save would write the
    // old year's lines into the new log.
    session.logText = line;
    saveLog(session.programFolder, line);
}

} // namespace

int clearYearTotals(TableEngine& engine, const ProgressCallback& progress) {
    // No FieldMatch is given, unlike in replaceAccountManager, so the zeros don't depend on what a
    // record holds. A negative result means failure.
    return engine.modifyAll({{ledger::本年已交, 0.0},
                             {ledger::照度, 0.0},
                             {ledger::营度, 0.0},
                             {ledger::累交滞纳金, 0.0}},
                            progress);
}

BatchResult newYearCarryOver(Session& session, Dialogs& dialogs, const Clock& clock,
                             const ProgressCallback& progress) {
    if (!dialogs.askYesNo(QStringLiteral("新年结转后,本年累计收回气费数归零累计收回滞纳金数归零,"
                                         "同时将本年生活用气和营业用气总方数归零,其他记录不变."
                                         "要结转吗?"),
                          QStringLiteral("提醒询问："))) {
        dialogs.inform(QStringLiteral("没有结转"));
        return BatchResult::Unchanged;
    }
    const auto note = runLedgerBatch(
        session, dialogs, clock, QStringLiteral("新年结转"), progress,
        [&](const ProgressCallback& tell) { return clearYearTotals(session.engine, tell) >= 0; });
    if (!note)
        return BatchResult::Failed;
    closeYearLog(session, clock.now());
    dialogs.inform(QStringLiteral("结转完毕") + *note);
    return BatchResult::Done;
}

} // namespace vt
