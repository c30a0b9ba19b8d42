#include "hub/events/EventManager.h"

#include "kit/dispatch/DispatchQueue.h"

#include <algorithm>
#include <iterator>

namespace tovik {
namespace {

// What the tasks of one send read: the event and the list of entries then.
struct Delivery {
    std::shared_ptr<const Event> event;
    std::shared_ptr<const EventManager::Entries> entries;
};

bool holds(const EventManager::Entry& entry, const std::shared_ptr<EventListener>& listener) {
    return entry.lock() == listener;
}

}  // namespace

void EventManager::addListener(const std::shared_ptr<EventListener>& listener) {
    if (listener == nullptr) return;
    std::lock_guard lock(lock_);
    if (hasListener(listener)) return;
    Entries entries = *listeners_;
    entries.push_back(listener);
    replaceListeners(std::move(entries));
}

bool EventManager::hasListener(const std::shared_ptr<EventListener>& listener) const {
    if (listener == nullptr) return false;
    std::lock_guard lock(lock_);
    return std::any_of(listeners_->begin(), listeners_->end(),
                       [&](const Entry& entry) { return holds(entry, listener); });
}

void EventManager::removeListener(const std::shared_ptr<EventListener>& listener) {
    if (listener == nullptr) return;
    std::lock_guard lock(lock_);
    const auto found = std::find_if(listeners_->begin(), listeners_->end(),
                                    [&](const Entry& entry) { return holds(entry, listener); });
    if (found == listeners_->end()) return;
    Entries entries = *listeners_;
    entries.erase(entries.begin() + (found - listeners_->begin()));
    replaceListeners(std::move(entries));
}

void EventManager::sendEvent(const std::shared_ptr<const Event>& event) {
    if (event == nullptr) return;
    std::lock_guard lock(lock_);
    const auto& mainQueue = kit::DispatchQueue::main();
    auto delivery = std::make_shared<const Delivery>(Delivery{event, listeners_});
    bool released = false;
    for (const Entry& entry : *delivery->entries) {
        if (entry.expired()) {
            released = true;
            continue;
        }
        // The task holds the weak entry, not the listener: a listener that goes
        // before the task runs gets nothing.
        mainQueue->async([entry = &entry, event = &delivery->event] {
            if (auto listener = entry->lock()) listener->onEvent(*event);
        });
    }
    // The main queue runs its tasks in order, so this one, which keeps what the tasks
    // above point into, goes only after the last of them: one reference count per
    // send instead of one per listener.
    mainQueue->async([delivery = std::move(delivery)] {});
    if (released) {
        Entries live;
        std::copy_if(listeners_->begin(), listeners_->end(), std::back_inserter(live),
                     [](const Entry& entry) { return !entry.expired(); });
        replaceListeners(std::move(live));
    }
}

EventManager::Entries EventManager::listeners() const {
    std::lock_guard lock(lock_);
    return *listeners_;
}

void EventManager::replaceListeners(Entries entries) {
    listeners_ = std::make_shared<const Entries>(std::move(entries));
}

}  // namespace tovik
