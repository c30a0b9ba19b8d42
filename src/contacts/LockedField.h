#pragma once

#include <mutex>
#include <utility>

#include "contacts/FieldLock.h"

namespace tovik {

// A field that is read and replaced as a whole from any thread: for texts and
// shared objects, which cannot be atomic. Readers get a copy, never a reference
// into the field.
template <class T>
class LockedField {
public:
    LockedField() = default;
    explicit LockedField(T value) : value_(std::move(value)) {}
    LockedField(const LockedField&) = delete;
    LockedField& operator=(const LockedField&) = delete;

    T get() const {
        std::lock_guard lock(lock_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(lock_);
        value_ = std::move(value);
    }
    // Runs fn on the field under its lock and answers what fn answers; fn must not
    // call out to code that could take other locks.
    template <class Fn>
    auto update(Fn fn) {
        std::lock_guard lock(lock_);
        return fn(value_);
    }
    // Like update, for reading a part of the value without copying the whole.
    template <class Fn>
    auto read(Fn fn) const {
        std::lock_guard lock(lock_);
        return fn(std::as_const(value_));
    }
    // Runs fn on the values of two different fields, holding both locks (taken
    // together, so two threads reading the same pair the other way round cannot
    // deadlock).
    template <class Fn>
    friend auto readBoth(const LockedField& first, const LockedField& second, Fn fn) {
        std::scoped_lock lock(first.lock_, second.lock_);
        return fn(std::as_const(first.value_), std::as_const(second.value_));
    }

private:
    mutable FieldLock lock_;
    T value_{};
};

}  // namespace tovik
