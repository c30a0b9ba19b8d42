#pragma once

#include "requests/RequestEnvironment.h"

namespace tovik {

// The process's answers to the requests: the login-server connector's protocol
// version and key index, the consumer login server's key, the realm of the edition
// customization in force. It holds no
// hub, so a hub that ends leaves it installed. Any thread.
class HubRequestEnvironment : public RequestEnvironment {
public:
    int64_t getServerProtocolVersion() const override;
    int64_t getKeyIndex() const override;
    std::shared_ptr<RsaKeyPublic> consumerServerPublicKey() const override;
    std::optional<std::string> tlsRealm() const override;
};

}  // namespace tovik
