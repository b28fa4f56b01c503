#pragma once

#include <QDateTime>

namespace vt {

// Where "now" comes from: the system clock in the program, a fixed one in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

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
