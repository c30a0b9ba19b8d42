#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tovik {

// Names the live instances of one codec and direction by 1-based integer handles,
// so that the encoders and decoders keep only a number. Handles are reused lowest
// first; the slot array grows by 10 and never shrinks. The table shares ownership,
// so an operation that got an instance keeps it alive across a concurrent take.
// Any thread: the mutex guards only the slots, never an instance's work.
template <class Instance>
class CodecHandleTable {
public:
    static constexpr int32_t kGrowth = 10;

    // The process's table of this instance type. Never destroyed: a player or
    // recorder on another thread may still code while the process ends.
    static CodecHandleTable& process() {
        static auto* table = new CodecHandleTable();
        return *table;
    }

    // The new handle, or 0 for a null instance.
    int32_t add(std::shared_ptr<Instance> instance) {
        if (!instance) return 0;
        std::lock_guard lock(tableMutex_);
        for (;;) {
            for (size_t i = 0; i < slots_.size(); ++i) {
                if (!slots_[i]) {
                    slots_[i] = std::move(instance);
                    return static_cast<int32_t>(i + 1);
                }
            }
            slots_.resize(slots_.size() + kGrowth);
        }
    }

    // The instance of a handle, or null when the handle names nothing.
    std::shared_ptr<Instance> get(int32_t handle) const {
        std::lock_guard lock(tableMutex_);
        if (!names(handle)) return nullptr;
        return slots_[static_cast<size_t>(handle - 1)];
    }

    // Like get, and the handle no longer names the instance.
    std::shared_ptr<Instance> take(int32_t handle) {
        std::lock_guard lock(tableMutex_);
        if (!names(handle)) return nullptr;
        return std::move(slots_[static_cast<size_t>(handle - 1)]);
    }

    // Slots in the array, free or not.
    int32_t count() const {
        std::lock_guard lock(tableMutex_);
        return static_cast<int32_t>(slots_.size());
    }

private:
    bool names(int32_t handle) const { return handle > 0 && static_cast<size_t>(handle) <= slots_.size(); }

    mutable std::mutex tableMutex_;
    std::vector<std::shared_ptr<Instance>> slots_;
};

// The open entry point of every codec: a new instance, configured, then named.
// 0 when the configure step refuses (no slot is used) or memory runs out.
template <class Instance, class Configure>
int32_t openCodecInstance(CodecHandleTable<Instance>& table, Configure&& configure) {
    try {
        auto instance = std::make_shared<Instance>();
        if (!configure(*instance)) return 0;
        return table.add(std::move(instance));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace tovik
