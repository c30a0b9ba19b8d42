/*
 * Looks up a history item in the lists a HistoryChangedEvent carries, by pointer.
 */
#include "hub/events/MessageEvents.h"

#include <algorithm>

namespace tovik {

bool HistoryChangedEvent::find(const std::shared_ptr<HistoryItem>& item, bool added, bool deleted,
                               bool changed) const {
    if (item == nullptr) return false;
    // Works on its own copy, so the iterators stay valid if another thread sets the list.
    const auto holds = [&item](const LockedField<Items>& list) {
        const Items items = list.get();
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    return (added && holds(added_)) || (deleted && holds(deleted_)) || (changed && holds(changed_));
}

}  // namespace tovik
