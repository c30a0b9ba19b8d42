#pragma once

#include "hub/TovikClient.h"
#include "support/Eventually.h"

namespace tovik::test {

// Marks the hub signed in for a test that signs in through no network. The hub's
// command thread marks it signed out as it starts, which it does at the first command
// anything queues (a screen loading, say): it is started first, so the mark stays.
// False when the thread did not come up within the bound against hanging.
inline bool markSignedIn(TovikClient& hub) {
    hub.start();
    if (!eventually([&] { return hub.supernodes() != nullptr; })) return false;
    hub.setSignedIn(true);
    return true;
}

}  // namespace tovik::test
