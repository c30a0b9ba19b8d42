/*
 * Redraws until an id is none of the last 1024 remembered; `draw` runs under the lock, so it must
 * not call drawAnew() itself.
 */
#include "voice/RecentMessageIds.h"

namespace tovik {

int32_t RecentMessageIds::drawAnew(const std::function<int32_t()>& draw) {
    std::lock_guard lock(mutex_);
    int32_t id = draw();
    while (drawn_.count(id) > 0) id = draw();
    if (order_.size() == kRemembered) {
        drawn_.erase(order_.front());
        order_.pop_front();
    }
    order_.push_back(id);
    drawn_.insert(id);
    return id;
}

}  // namespace tovik
