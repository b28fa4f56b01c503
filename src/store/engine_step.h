#pragma once

namespace vt {

class TableEngine;

// One step of the engine's current table as an object: the step begins when the object is made
// and is rolled back when the object goes out of scope uncommitted, whatever way the code leaves
// (a failed change, an early return). The table the step began on is the one rolled back, even
// when another table is current by then.
class EngineStep {
public:
    explicit EngineStep(TableEngine& engine);
    ~EngineStep();
    EngineStep(const EngineStep&) = delete;
    EngineStep& operator=(const EngineStep&) = delete;

    // False when the step could not begin (no current table, another step open); the changes
    // then must not be made.
    bool begun() const { return open_; }
    // Commits the step; true when it is on the disk. Afterwards the object does nothing more.
    [[nodiscard]] bool commit();

private:
    TableEngine& engine_;
    bool open_ = false;
};

} // namespace vt
