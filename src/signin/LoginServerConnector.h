#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tovik {

class TovikClient;
namespace kit {
class RunLoop;
}

// The login-server connector. So far: the hub makes one on its command thread,
// which is its delegate (held weakly: the hub owns the connector) and whose run
// loop it is given; and what the packet builders' callers need.
class LoginServerConnector {
public:
    explicit LoginServerConnector(std::weak_ptr<TovikClient> client) : client_(std::move(client)) {}

    std::shared_ptr<TovikClient> client() const { return client_.lock(); }

    std::shared_ptr<TovikClient> delegate() const {
        std::lock_guard lock(mutex_);
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<TovikClient> delegate) {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<kit::RunLoop> runLoop() const {
        std::lock_guard lock(mutex_);
        return runLoop_;
    }
    void setRunLoop(std::shared_ptr<kit::RunLoop> runLoop) {
        std::lock_guard lock(mutex_);
        runLoop_ = std::move(runLoop);
    }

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

    const std::weak_ptr<TovikClient> client_;
    mutable std::mutex mutex_;
    std::weak_ptr<TovikClient> delegate_;
    std::shared_ptr<kit::RunLoop> runLoop_;
};

}  // namespace tovik
