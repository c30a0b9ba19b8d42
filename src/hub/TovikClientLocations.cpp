#include "hub/TovikClient.h"

#include "kit/log/Log.h"
#include "transport/AddressRank.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

std::optional<std::string> TovikClient::getReplyToAddress() const {
    std::lock_guard lock(locationsSync_);
    if (replyToAddress_) return replyToAddress_->toString(false);
    if (!publicClientLocations_.empty() && publicClientLocations_.back()) {
        const std::string text = publicClientLocations_.back()->toString(false);
        TLOG_INFO("[QC] (was nil) getReplyToAddress: {}", text);
        return text;
    }
    TLOG_ERROR("[QC] getReplyToAddress: Nil!");
    return std::nullopt;
}

void TovikClient::setReplyToAddress(std::shared_ptr<NetworkAddress> address) {
    std::lock_guard lock(locationsSync_);
    replyToAddress_ = std::move(address);
}

std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> TovikClient::getPublicLocations() const {
    std::lock_guard lock(locationsSync_);
    auto locations = std::make_shared<Queue<std::shared_ptr<NetworkAddress>>>();
    for (const auto& location : publicClientLocations_) locations->add(location);
    return locations;
}

std::shared_ptr<NetworkAddress> TovikClient::getRelayAddress() const {
    std::lock_guard lock(locationsSync_);
    for (const auto& location : publicClientLocations_)
        if (location && location->rank() == AddressRank::Relay) return location;
    return nullptr;
}

void TovikClient::setPublicLocations(std::vector<std::shared_ptr<NetworkAddress>> locations) {
    std::lock_guard lock(locationsSync_);
    publicClientLocations_ = std::move(locations);
    replyToAddress_.reset();
    if (publicClientLocations_.empty()) return;
    replyToAddress_ = getRelayAddress();
    if (!replyToAddress_) replyToAddress_ = publicClientLocations_.back();
}

void TovikClient::setPublicClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations) {
    std::lock_guard lock(locationsSync_);
    publicClientLocations_ = std::move(locations);
}

std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> TovikClient::getPrivateClientLocations() const {
    std::lock_guard lock(locationsSync_);
    auto locations = std::make_shared<Queue<std::shared_ptr<NetworkAddress>>>();
    for (const auto& location : privateClientLocations_) locations->add(location);
    return locations;
}

void TovikClient::setPrivateClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations) {
    std::lock_guard lock(locationsSync_);
    privateClientLocations_ = std::move(locations);
}

}  // namespace tovik
