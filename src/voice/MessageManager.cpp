#include "voice/MessageManager.h"

namespace tovik {

void MessageManager::setOutgoing(bool connecting, bool sending) {
    connecting_ = connecting;
    sending_ = sending;
}

bool MessageManager::isReceiving() const {
    std::lock_guard lock(incomingMutex_);
    return incomingContact_ != nullptr;
}

std::shared_ptr<Contact> MessageManager::getIncomingContact() const {
    std::lock_guard lock(incomingMutex_);
    return incomingContact_;
}

void MessageManager::setIncoming(std::shared_ptr<Contact> contact) {
    std::lock_guard lock(incomingMutex_);
    incomingContact_ = std::move(contact);
}

void MessageManager::reset(bool /*keep*/) {
    setOutgoing(false, false);
    setIncoming(nullptr);
}

void MessageManager::cancelTunnel(const std::shared_ptr<Contact>& /*contact*/) {}

}  // namespace tovik
