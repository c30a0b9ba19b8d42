#pragma once

#include "kit/ProcessSlot.h"

#include <memory>

namespace tovik {

class RsaKeyPair;

// Where the packet code finds the account's RSA key pair (TovikClient::getRSAKeyPair):
// it signs outgoing bodies and unwraps the body keys of incoming packets. The hub
// installs itself when it starts; without a source, or when the source answers nil or
// an invalid pair, packets go unsigned and enciphered bodies stay enciphered.
// Callable from any thread.
class ClientKeyPairSource {
public:
    virtual ~ClientKeyPairSource() = default;
    virtual std::shared_ptr<RsaKeyPair> getRSAKeyPair() = 0;

    // Replaces the process-wide source (nullptr removes it).
    static void install(std::shared_ptr<ClientKeyPairSource> source) {
        kit::ProcessSlot<ClientKeyPairSource>::set(std::move(source));
    }
    // The installed source's key pair, or nullptr when there is no source.
    static std::shared_ptr<RsaKeyPair> currentKeyPair() {
        const auto source = kit::ProcessSlot<ClientKeyPairSource>::get();
        return source ? source->getRSAKeyPair() : nullptr;
    }
};

}  // namespace tovik
