#pragma once

#include <cstdint>

namespace tovik {

// The login-server connector; so far only what the packet builders' callers need.
class LoginServerConnector {
public:
    // The index of the login-server public key in use, written into the "ki" header
    // line of sign-in and profile-server packets.
    static int64_t getKeyIndex() { return 1; }
};

}  // namespace tovik
