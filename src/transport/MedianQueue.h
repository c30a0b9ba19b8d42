#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik {

// A fixed ring of the last N integers and their mean (despite the name, not the
// median); a negative value counts as 5000. Any thread; each call holds the
// queue's own lock.
class MedianQueue {
public:
    static constexpr int32_t kMissedValue = 5000;

    explicit MedianQueue(int32_t max);

    // Forgets the held values; the ring keeps them, uncounted.
    void reset();
    void add(int32_t value);
    // The mean of the held values, truncated toward zero; 0 when none is held.
    int32_t medium() const;

    int32_t count() const;
    int32_t cursor() const;

private:
    mutable std::mutex mutex_;
    std::vector<int32_t> values_;
    int32_t count_ = 0;
    int32_t cursor_ = 0;
};

}  // namespace tovik
