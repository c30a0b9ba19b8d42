#include "hub/HubContactList.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::sendEvent(std::shared_ptr<const Event> event) {
    std::vector<std::weak_ptr<EventListener>> listeners;
    {
        std::lock_guard lock(stateMutex_);
        listeners = listeners_;
    }
    kit::DispatchQueue::main()->async([listeners = std::move(listeners), event = std::move(event)] {
        for (const auto& weak : listeners) {
            if (auto listener = weak.lock()) listener->onEvent(event);
        }
    });
}

void TovikClient::addEventListener(std::weak_ptr<EventListener> listener) {
    std::lock_guard lock(stateMutex_);
    listeners_.push_back(std::move(listener));
}

int64_t TovikClient::channelInviteCount() const { return Version::isMesh() ? 0 : channelInviteCount_.load(); }

std::string TovikClient::username() const {
    std::lock_guard lock(stateMutex_);
    return username_;
}

void TovikClient::setUsername(std::string username) {
    std::lock_guard lock(stateMutex_);
    username_ = std::move(username);
}

std::shared_ptr<ContactList> TovikClient::getContactList() const { return contactList_->getOrMake(); }

std::shared_ptr<History> TovikClient::getHistory() const {
    std::lock_guard lock(stateMutex_);
    return history_;
}

void TovikClient::setHistory(std::shared_ptr<History> history) {
    std::lock_guard lock(stateMutex_);
    history_ = std::move(history);
}

}  // namespace tovik
