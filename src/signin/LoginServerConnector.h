#pragma once

#include <atomic>
#include <cstdint>

namespace tovik {

// The login-server connector; so far only what the packet builders' callers need.
class LoginServerConnector {
public:
    // The index of the login-server public key in use, written into the "ki" header
    // line of sign-in and profile-server packets.
    static int64_t getKeyIndex() { return 1; }
    // The protocol version the login server announced in its "logon_init" answer;
    // 1 when it gave none. Any thread.
    static int64_t getServerProtocolVersion() { return serverProtocolVersion().load(); }
    static void setServerProtocolVersion(int64_t version) { serverProtocolVersion() = version; }

private:
    static std::atomic<int64_t>& serverProtocolVersion() {
        static std::atomic<int64_t> version{1};
        return version;
    }
};

}  // namespace tovik
