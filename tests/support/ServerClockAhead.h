#pragma once

#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"

namespace tovik::test {

// While it lives, the server's clock runs `seconds` ahead of the device's; after it the
// two agree again, so the process-wide correction does not leak into the next test.
class ServerClockAhead {
public:
    explicit ServerClockAhead(double seconds) { TimeHelper::setTimeCorrection(kit::Clock::now() + seconds); }
    ~ServerClockAhead() { TimeHelper::setTimeCorrection(kit::Clock::now()); }
    ServerClockAhead(const ServerClockAhead&) = delete;
    ServerClockAhead& operator=(const ServerClockAhead&) = delete;
};

}  // namespace tovik::test
