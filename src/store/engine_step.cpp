#include "store/engine_step.h"

#include "store/record_table.h"

namespace vt {

EngineStep::EngineStep(TableEngine& engine) : engine_(engine), open_(engine.beginStep()) {}

EngineStep::~EngineStep() {
    if (open_)
        engine_.rollbackStep();
}

bool EngineStep::commit() {
    if (!open_)
        return false;
    open_ = false;
    return engine_.commitStep();
}

} // namespace vt
