/*
 * Runs a change of the whole ledger as all or nothing: the archive is written first, then the
 * change runs inside one engine step that is committed only if it succeeds. One progress callback
 * serves both phases, and its stop flag also picks the message the clerk gets.
 */
#include "billing/batch_step.h"

#include "backup/safety_archive.h"
#include "billing/step_hook.h"
#include "platform/dates.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"

namespace vt {

std::optional<QString> runLedgerBatch(Session& session, Dialogs& dialogs, const Clock& clock,
                                      const QString& what, const ProgressCallback& progress,
                                      const std::function<bool(const ProgressCallback&)>& change) {
    TableEngine& engine = session.engine;
    if (!engine.isOpen(kLedgerAlias)) {
        dialogs.warn(what + QStringLiteral("没有执行:用户数据没有打开"));
        return std::nullopt;
    }
    bool stopped = false;
    // A stop sticks: once the caller's callback returns false, each later call returns false too,
    // in either phase.
    const ProgressCallback tell = [&](int done, int total) {
        if (progress && !progress(done, total))
            stopped = true;
        return !stopped;
    };
    const std::optional<QString> archive = writeSafetyArchive(session, what, clock, tell);
    if (!archive) {
        dialogs.warn(stopped
                         ? what + QStringLiteral("已中止,用户数据未作任何改动")
                         : QStringLiteral("操作前的数据未能备份(请检查磁盘空间),为了数据安全,") +
                               what + QStringLiteral("没有执行,用户数据未作任何改动"));
        return std::nullopt;
    }
    billingStep(1);

    // Writing the archive let go of the ledger for a moment; without it nothing is changed.
    const bool ledger = engine.setCurrent(kLedgerAlias);
    const int record = engine.recordNumber();
    // The step lives only inside this lambda, so an early return ends it uncommitted before the
    // ledger is moved back to its record below.
    const bool written = [&] {
        EngineStep step(engine);
        if (!ledger || !step.begun() || !change(tell))
            return false;
        billingStep(2);
        return step.commit();
    }();
    engine.goTo(record);
    if (!written) {
        dialogs.warn(what + (stopped ? QStringLiteral("已中止") : QStringLiteral("没有完成")) +
                     QStringLiteral(",用户数据未作任何改动"));
        return std::nullopt;
    }
    billingStep(3);
    return QStringLiteral("\n操作前的数据已备份在 ") + safetyArchivePlace(*archive);
}

void goToReturnPosition(Session& session) {
    // Without this test, goTo could move whichever other table is current.
    if (session.engine.setCurrent(kLedgerAlias))
        session.engine.goTo(session.returnPosition);
}

} // namespace vt
