// The incoming side of the engine. Incoming messages are not received yet: the
// queue of known incoming messages stays empty, so the operations the outgoing
// side calls find nothing to do.
#include "voice/MessageManager.h"

namespace tovik {

void MessageManager::disableMessagePlayback(int32_t factor) { disablePlayMessages_ |= factor; }

void MessageManager::enableMessagePlayback(int32_t factor) { disablePlayMessages_ &= ~factor; }

std::string MessageManager::playbackFactorToString(int32_t factors) {
    std::string names;
    if (factors & PlaybackDisableInCall) names += "InCall";
    return names;
}

void MessageManager::checkInActive() {}

void MessageManager::stopCurrentInMessage(bool, bool) { setIncoming(nullptr); }

void MessageManager::endMessagesFromContact(const std::shared_ptr<Contact>&) {}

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

}  // namespace tovik
