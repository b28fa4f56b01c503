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

} // namespace vt
