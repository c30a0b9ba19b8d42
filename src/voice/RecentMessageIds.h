#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace tovik {

// The ids a client drew last for its messages. A message's packets carry nothing of
// whose they are but its id, and a receiver takes a begin under the id of a message
// it still holds from the same sender (waiting to play) for that message again: a
// draw that repeated a recent id would lose the new message there. Any thread.
class RecentMessageIds {
public:
    static constexpr size_t kRemembered = 1024;

    // What `draw` gives first that is none of the last kRemembered ids, remembered.
    int32_t drawAnew(const std::function<int32_t()>& draw);

private:
    std::mutex mutex_;
    std::deque<int32_t> order_;           // oldest first
    std::unordered_set<int32_t> drawn_;   // the same ids
};

}  // namespace tovik
