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
        Holder& holder = held();
        std::lock_guard lock(holder.mutex);
        holder.object = std::move(object);
    }
    // Empties the holder only while it holds this very object, so that an owner
    // going away never removes what another installed since.
    static void clearIf(const T* object) {
        Holder& holder = held();
        std::lock_guard lock(holder.mutex);
        if (holder.object.get() == object) holder.object.reset();
    }
    static std::shared_ptr<T> get() {
        Holder& holder = held();
        std::lock_guard lock(holder.mutex);
        return holder.object;
    }

private:
    struct Holder {
        std::mutex mutex;
        std::shared_ptr<T> object;
    };
    // Never destroyed: threads go on while the process ends (the hub's, which lives
    // until then, or one that a hub ending on it lets end on its own) and may still
    // read or clear the slot after the static destructors have run.
    static Holder& held() {
        static auto* holder = new Holder();
        return *holder;
    }
};

}  // namespace tovik::kit
