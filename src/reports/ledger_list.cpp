/*
 * Copies the chosen ledger records into the list file in one engine walk, wrapping the caller's
 * test in a condition that also reports progress.
 */
#include "reports/ledger_list.h"

#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"

namespace vt {

bool copyLedgerToList(Session& session, const RecordCondition& keep, const QStringList& keepReads,
                      const QStringList& fields, const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    const CurrentTableKeeper keeper(engine);
    const int total = engine.recordCount();
    int done = 0;
    RecordCondition condition;
    // With neither a test nor progress the condition stays empty and every record is copied. The
    // lambda refers to locals of this call, so it must not outlive it.
    if (progress || keep)
        condition = [&](const RecordView& record) {
            reportWalk(progress, ++done, total);
            return !keep || keep(record);
        };
    const bool written = engine.copyMatching(session.file(kListFile), condition, fields,
                                             {keepReads, CopyUse::Scratch});
    if (progress)
        progress(total, total);
    return written;
}

} // namespace vt
