#pragma once

#include "hub/TovikClient.h"
#include "support/Eventually.h"

#include <atomic>
#include <memory>

namespace tovik::test {

// Waits until the hub's client queue has run what was queued on it before this
// call; NO when it has not within the bound. The mark outlives a wait that gave up.
inline bool clientQueueDrained(TovikClient& hub, double boundSeconds = 5.0) {
    const auto drained = std::make_shared<std::atomic<bool>>(false);
    hub.runOnClientQueue([drained] { *drained = true; });
    return eventually([&] { return drained->load(); }, boundSeconds);
}

}  // namespace tovik::test
