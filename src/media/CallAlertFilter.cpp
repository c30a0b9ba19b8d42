/*
 * Decides whether a text alert repeats a remembered one, by comparing a probe entry with the list
 * under the lock and sweeping expired entries afterwards.
 */
#include "media/CallAlertFilter.h"

#include <algorithm>

namespace tovik {

bool CallAlertFilter::isAlertNew(const std::string& username, const std::string& author, const std::string& message,
                                 double timestamp, int32_t iId, bool rememberIfNew, bool forgetIfOld) {
    bool isNew;
    {
        std::lock_guard lock(mutex_);
        const CallAlertFilterEntry probe(timestamp, username, author, message, iId, keepEntriesTimeout_);
        const auto match = std::find_if(recent_.begin(), recent_.end(), [&](const CallAlertFilterEntry& entry) {
            return CallAlertFilterEntry::compare(entry, probe) == 0;
        });
        // A repeat leaves the remembered entry's timestamp as it was, so repeats do not prolong
        // its life.
        isNew = match == recent_.end();
        if (isNew && rememberIfNew) recent_.push_front(probe);
        if (!isNew && forgetIfOld) recent_.erase(match);
    }
    // inspect takes the same non-recursive mutex, so the block above must have released it first.
    inspect();
    return isNew;
}

void CallAlertFilter::inspect() {
    std::lock_guard lock(mutex_);
    recent_.remove_if([](const CallAlertFilterEntry& entry) { return entry.isObsolete(); });
}

void CallAlertFilter::reset() {
    std::lock_guard lock(mutex_);
    recent_.clear();
}

std::size_t CallAlertFilter::size() const {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

}  // namespace tovik
