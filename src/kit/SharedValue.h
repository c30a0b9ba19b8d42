#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tovik::kit {

// A shared object replaced whole while other threads read it: a reader gets a strong
// reference taken under a lock, so a replacement never frees what a reader holds.
// Stands in for std::atomic<std::shared_ptr>, whose GCC 12 load lets go of its lock
// bit with relaxed ordering, so that its read of the pointer is not ordered before the
// next store's write (a data race, which the thread checker reports).
template <class T>
class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(std::shared_ptr<T> value) : value_(std::move(value)) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<T> value) {
        std::shared_ptr<T> replaced;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(value_, std::move(value));
        }
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace tovik::kit
