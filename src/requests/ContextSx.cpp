#include "requests/ContextSx.h"

#include "foundation/NetworkAddress.h"

namespace tovik {

ContextSx::ContextSx(std::shared_ptr<HistoryItem> item, std::shared_ptr<Contact> contact, int itemType,
                     std::vector<uint8_t> data, bool supernodeEncode)
    : Context(nullptr),
      encodeForSuperNode_(supernodeEncode),
      itemType_(itemType),
      contact_(std::move(contact)),
      historyItem_(std::move(item)),
      data_(std::move(data)) {}

void ContextSx::addAddress(const std::shared_ptr<NetworkAddress>& address) {
    if (!address) return;
    std::lock_guard lock(mutex_);
    if (addresses_) {
        addresses_->add(address);
        return;
    }
    auto first = this->address();
    if (!first) {
        setAddress(address);
        return;
    }
    addresses_ = std::make_shared<Addresses>();
    addresses_->add(first);
    addresses_->add(address);
    setAddress(nullptr);
}

std::shared_ptr<ContextSx::Addresses> ContextSx::addresses() const {
    std::lock_guard lock(mutex_);
    return addresses_;
}

std::shared_ptr<Contact> ContextSx::contact() const {
    std::lock_guard lock(mutex_);
    return contact_;
}

std::shared_ptr<HistoryItem> ContextSx::historyItem() const {
    std::lock_guard lock(mutex_);
    return historyItem_;
}

std::vector<uint8_t> ContextSx::data() const {
    std::lock_guard lock(mutex_);
    return data_;
}

std::string ContextSx::serverId() const {
    std::lock_guard lock(mutex_);
    return serverId_;
}

void ContextSx::setServerId(std::string serverId) {
    std::lock_guard lock(mutex_);
    serverId_ = std::move(serverId);
}

std::string ContextSx::toString() const {
    if (auto address = this->address()) return address->toString();
    if (auto list = addresses()) return list->toString();
    return "nil";
}

}  // namespace tovik
