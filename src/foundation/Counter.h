#pragma once

#include <cstdint>
#include <mutex>

namespace tovik {

// A thread-safe integer with a change flag (`invalid`) and a change hook. The hook
// runs on the calling thread after the lock is released.
class Counter {
public:
    Counter() = default;
    virtual ~Counter() = default;

    void invalidate();
    // Clears the flag; answers whether the value changed.
    bool set(int32_t value);
    int32_t get() const;
    bool isInvalid() const;
    // Adds 1 and sets the flag; at the largest value nothing changes.
    void increase();
    // Subtracts 1 and sets the flag when the value is 1 or more; else nothing changes.
    void decrease();

    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

protected:
    // The change hook for subclasses.
    virtual void onChanged() {}

    // The plain fields, for use while the lock is held.
    int32_t value() const { return value_; }
    void setValue(int32_t value) { value_ = value; }
    bool invalid() const { return invalid_; }
    void setInvalid(bool invalid) { invalid_ = invalid; }

private:
    mutable std::recursive_mutex mutex_;
    int32_t value_ = 0;
    bool invalid_ = false;
};

}  // namespace tovik
