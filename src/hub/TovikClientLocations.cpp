#include "hub/TovikClient.h"

#include "kit/log/Log.h"
#include "transport/NetworkAddress.h"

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

void TovikClient::setPublicClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations) {
    std::lock_guard lock(locationsSync_);
    publicClientLocations_ = std::move(locations);
}

}  // namespace tovik
