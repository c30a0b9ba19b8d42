#include "hub/events/EventManager.h"

#include "kit/dispatch/DispatchQueue.h"

#include <algorithm>

namespace tovik {

void EventManager::addListener(const std::shared_ptr<EventListener>& listener) {
    if (listener == nullptr) return;
    std::lock_guard lock(lock_);
    if (!hasListener(listener)) listeners_.push_back(WeakReference<EventListener>::get(listener));
}

bool EventManager::hasListener(const std::shared_ptr<EventListener>& listener) const {
    std::lock_guard lock(lock_);
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Entry& entry) { return listener != nullptr && entry->obj() == listener; });
}

void EventManager::removeListener(const std::shared_ptr<EventListener>& listener) {
    if (listener == nullptr) return;
    std::lock_guard lock(lock_);
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [&](const Entry& entry) { return entry->obj() == listener; });
    if (found != listeners_.end()) listeners_.erase(found);
}

void EventManager::sendEvent(const std::shared_ptr<const Event>& event) {
    if (event == nullptr) return;
    std::lock_guard lock(lock_);
    bool released = false;
    for (const Entry& entry : listeners_) {
        if (entry->obj() == nullptr) {
            released = true;
            continue;
        }
        // The task holds the entry, not the listener: a listener that goes before
        // the task runs gets nothing.
        kit::DispatchQueue::main()->async([entry, event] {
            if (auto listener = entry->obj()) listener->onEvent(event);
        });
    }
    if (released)
        std::erase_if(listeners_, [](const Entry& entry) { return entry->obj() == nullptr; });
}

std::vector<EventManager::Entry> EventManager::listeners() const {
    std::lock_guard lock(lock_);
    return listeners_;
}

}  // namespace tovik
