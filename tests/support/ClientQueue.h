#pragma once

#include "hub/TovikClient.h"
#include "support/Eventually.h"

#include <atomic>
#include <memory>

namespace tovik::test {

// Waits until the hub's client queue has run what was queued on it before this
// call; NO when it has not within the bound against hanging. The mark outlives a
// wait that gave up.
inline bool clientQueueDrained(TovikClient& hub) {
    const auto drained = std::make_shared<std::atomic<bool>>(false);
    hub.runOnClientQueue([drained] { *drained = true; });
    return eventually([&] { return drained->load(); });
}

}  // namespace tovik::test
