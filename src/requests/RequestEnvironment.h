#pragma once

#include "kit/ProcessSlot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class RsaKeyPublic;

// What the requests read of the process, whichever client they run for: the
// sign-in's protocol version of the login server and the index and public key of
// the login-server key that wraps profile-server bodies off TLS, and the TLS realm of
// the edition's customization (the device id and the profile cache come through the
// configuration's and the contact model's seams). The hub installs it as it is made.
// Without it the requests see a login server that announced nothing (version 1, key
// index 1) and no key or realm.
// Callable from any thread.
class RequestEnvironment {
public:
    virtual ~RequestEnvironment() = default;
    virtual int64_t getServerProtocolVersion() const = 0;
    virtual int64_t getKeyIndex() const = 0;
    // nullptr when the built-in key is not a valid public key.
    virtual std::shared_ptr<RsaKeyPublic> consumerServerPublicKey() const = 0;
    virtual std::optional<std::string> tlsRealm() const = 0;

    // Replaces the process-wide environment (nullptr removes it).
    static void install(std::shared_ptr<RequestEnvironment> environment) {
        kit::ProcessSlot<RequestEnvironment>::set(std::move(environment));
    }
    static std::shared_ptr<RequestEnvironment> installed() { return kit::ProcessSlot<RequestEnvironment>::get(); }

    // The installed environment's answers, or the answers without one.
    static int64_t serverProtocolVersion() {
        const auto environment = installed();
        return environment ? environment->getServerProtocolVersion() : 1;
    }
    static int64_t keyIndex() {
        const auto environment = installed();
        return environment ? environment->getKeyIndex() : 1;
    }
    static std::shared_ptr<RsaKeyPublic> serverPublicKey() {
        const auto environment = installed();
        return environment ? environment->consumerServerPublicKey() : nullptr;
    }
    static std::optional<std::string> currentTlsRealm() {
        const auto environment = installed();
        return environment ? environment->tlsRealm() : std::nullopt;
    }
};

}  // namespace tovik
