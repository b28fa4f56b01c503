/*
 * Ties one engine step to an object's lifetime: construction begins it, and destruction rolls it
 * back unless commit() has been called.
 */
#include "store/engine_step.h"

#include "store/record_table.h"
#include "store/store_failure.h"

#include <QDebug>

namespace vt {

EngineStep::EngineStep(TableEngine& engine) : engine_(engine), open_(engine.beginStep()) {}

EngineStep::~EngineStep() {
    if (open_)
        engine_.rollbackStep();
}

bool EngineStep::commit() {
    if (!open_)
        return false;
    // Cleared before the commit, so the destructor issues no rollback even when commitStep()
    // fails.
    open_ = false;
    if (engine_.commitStep())
        return true;
    qWarning().noquote() << "a step was not committed:" << lastStoreFailure();
    return false;
}

} // namespace vt
