#pragma once

#include "platform/clock.h"

namespace vt {

// A clock that stands still until it is set or moved on.
class FixedClock : public Clock {
public:
    // 2008-09-08 14:05:09 local time unless another start is given.
    FixedClock();
    explicit FixedClock(const QDateTime& start) : now_(start) {}

    QDateTime now() const override { return now_; }
    void set(const QDateTime& value) { now_ = value; }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
    void advanceDays(qint64 days) { now_ = now_.addDays(days); }

private:
    QDateTime now_;
};

} // namespace vt
