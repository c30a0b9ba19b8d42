#include "transport/MedianQueue.h"

#include <algorithm>

namespace tovik {

MedianQueue::MedianQueue(int32_t max) : values_(static_cast<size_t>(std::max(max, 1)), 0) {}

void MedianQueue::reset() {
    std::lock_guard lock(mutex_);
    count_ = 0;
    cursor_ = 0;
}

void MedianQueue::add(int32_t value) {
    std::lock_guard lock(mutex_);
    const auto size = static_cast<int32_t>(values_.size());
    values_[static_cast<size_t>(cursor_)] = value;
    cursor_ = (cursor_ + 1) % size;
    if (count_ < size) ++count_;
}

int32_t MedianQueue::medium() const {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return 0;
    const auto size = static_cast<int32_t>(values_.size());
    int64_t sum = 0;
    int32_t slot = cursor_;
    for (int32_t i = 0; i < count_; ++i) {
        slot = (slot + size - 1) % size;
        int32_t value = values_[static_cast<size_t>(slot)];
        sum += value < 0 ? kMissedValue : value;
    }
    return static_cast<int32_t>(sum / count_);
}

int32_t MedianQueue::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

int32_t MedianQueue::cursor() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

}  // namespace tovik
