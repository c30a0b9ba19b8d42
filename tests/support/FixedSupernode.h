#pragma once

#include "wire/CurrentSupernode.h"
#include "foundation/NetworkAddress.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tovik::test {

// The current supernode a test installs: its name and key (nullptr: not known)
// and, where the test gives one, its location with the stage's TLS flag and realm.
class FixedSupernode : public CurrentSupernode {
public:
    FixedSupernode(std::string name, std::shared_ptr<RsaKeyPublic> key) : name_(std::move(name)), key_(std::move(key)) {}
    FixedSupernode(std::string name, std::shared_ptr<RsaKeyPublic> key, std::string location, bool tls = false,
                   std::optional<std::string> realm = std::nullopt)
        : name_(std::move(name)),
          key_(std::move(key)),
          location_(std::move(location)),
          tls_(tls),
          realm_(std::move(realm)) {}

    std::string currentUsername() const override { return name_; }
    std::shared_ptr<RsaKeyPublic> currentPublicKey() const override { return key_; }
    bool useTls() const override { return tls_; }
    std::shared_ptr<NetworkAddress> currentLocation() const override {
        if (!location_) return nullptr;
        auto address = std::make_shared<NetworkAddress>(*location_);
        address->setTls(tls_);
        if (realm_) address->setTlsRealm(realm_);
        return address;
    }

private:
    const std::string name_;
    const std::shared_ptr<RsaKeyPublic> key_;
    const std::optional<std::string> location_;
    const bool tls_ = false;
    const std::optional<std::string> realm_;
};

}  // namespace tovik::test
