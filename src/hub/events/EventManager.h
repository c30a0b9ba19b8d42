#pragma once

#include "hub/events/Event.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

// The event bus: hands every event to each registered listener on the main thread,
// always later than the send. Listeners are held weakly, one entry each in
// registration order; an entry whose listener is gone is dropped at the next send.
//
// Any thread may call any operation. One re-entrant lock serialises sends, additions
// and removals, so every listener receives events in the order their sends took it;
// listeners run outside it and may add, remove or send from onEvent.
class EventManager {
public:
    using Entry = std::weak_ptr<EventListener>;
    using Entries = std::vector<Entry>;

    // A null listener, or one already registered, changes nothing.
    void addListener(const std::shared_ptr<EventListener>& listener);
    bool hasListener(const std::shared_ptr<EventListener>& listener) const;
    // Takes out the listener's entry; what was queued for it before still reaches it.
    void removeListener(const std::shared_ptr<EventListener>& listener);
    // Queues one main-queue task per live listener; a null event is ignored.
    void sendEvent(const std::shared_ptr<const Event>& event);

    // The entries, in registration order.
    Entries listeners() const;

private:
    void replaceListeners(Entries entries);

    mutable std::recursive_mutex lock_;
    // Replaced whole, never changed in place: the tasks of a send read the entries
    // of the list they were queued from.
    std::shared_ptr<const Entries> listeners_ = std::make_shared<const Entries>();
};

}  // namespace tovik
