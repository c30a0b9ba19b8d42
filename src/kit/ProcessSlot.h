#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tovik::kit {

// One process-wide, replaceable holder of a shared object, for the seams through which
// a lower subsystem reaches an object that a higher one installs (the hub, the
// supernode stage, the contact list). Readers get a strong reference taken under a
// lock, so a replacement never frees an object that a reader still uses.
template <class T>
class ProcessSlot {
public:
    static void set(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        object_ = std::move(object);
    }
    // Empties the holder only while it holds this very object, so that an owner
    // going away never removes what another installed since.
    static void clearIf(const T* object) {
        std::lock_guard lock(mutex_);
        if (object_.get() == object) object_.reset();
    }
    static std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        return object_;
    }

private:
    static inline std::mutex mutex_;
    static inline std::shared_ptr<T> object_;
};

}  // namespace tovik::kit
