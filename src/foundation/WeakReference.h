#pragma once

#include "kit/clock/Clock.h"

#include <memory>
#include <mutex>

namespace tovik {

// Holds an object without keeping it alive and remembers when the holder was made
// (seconds since 2001-01-01 UTC). Safe to use from any thread.
template <class T>
class WeakReference {
public:
    WeakReference() : timestamp_(kit::Clock::nowSinceReferenceDate()) {}

    static std::shared_ptr<WeakReference> get(const std::shared_ptr<T>& object) {
        auto holder = std::make_shared<WeakReference>();
        holder->setObj(object);
        return holder;
    }

    // The held object, or nullptr once it has been destroyed.
    std::shared_ptr<T> obj() const {
        std::lock_guard lock(mutex_);
        return obj_.lock();
    }
    void setObj(const std::shared_ptr<T>& object) {
        std::lock_guard lock(mutex_);
        obj_ = object;
    }

    double timestamp() const {
        std::lock_guard lock(mutex_);
        return timestamp_;
    }
    void setTimestamp(double timestamp) {
        std::lock_guard lock(mutex_);
        timestamp_ = timestamp;
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<T> obj_;
    double timestamp_;
};

}  // namespace tovik
