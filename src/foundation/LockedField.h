#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/CompactText.h"
#include "foundation/FieldLock.h"

namespace tovik {

// A field that is read and replaced as a whole from any thread: for texts and
// shared objects, which cannot be atomic (GCC 12's std::atomic<std::shared_ptr>
// orders its read of the pointer after the next store's write, a data race).
// Readers get a copy, never a reference into the field, so a replacement never
// frees what a reader holds.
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
    // The replaced value is destroyed after the lock is given back.
    void set(T value) {
        std::lock_guard lock(lock_);
        std::swap(value_, value);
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

// Optional texts, the most common field, are kept as a CompactText and copied out
// whole; a new text is made, and an old one freed, outside the lock.
template <>
class LockedField<std::optional<std::string>> {
public:
    using Text = std::optional<std::string>;

    LockedField() = default;
    explicit LockedField(const Text& value) : value_(value) {}
    LockedField(const LockedField&) = delete;
    LockedField& operator=(const LockedField&) = delete;

    Text get() const {
        std::lock_guard lock(lock_);
        return value_.get();
    }
    void set(const Text& value) {
        CompactText next(value);
        std::lock_guard lock(lock_);
        value_.swap(next);
    }
    // As the general form's: fn gets the text, and what it leaves there is stored.
    template <class Fn>
    auto update(Fn fn) {
        std::lock_guard lock(lock_);
        Text text = value_.get();
        if constexpr (std::is_void_v<decltype(fn(text))>) {
            fn(text);
            CompactText(text).swap(value_);
        } else {
            auto answer = fn(text);
            CompactText(text).swap(value_);
            return answer;
        }
    }
    template <class Fn>
    auto read(Fn fn) const {
        std::lock_guard lock(lock_);
        const Text text = value_.get();
        return fn(text);
    }
    // fn gets the text in place, no copy made, as a std::optional<std::string_view>
    // valid until fn returns; the same rule as read's holds for fn.
    template <class Fn>
    auto readInPlace(Fn fn) const {
        std::lock_guard lock(lock_);
        return fn(value_.view());
    }
    // See CompactText::prefetch.
    void prefetch() const {
        std::lock_guard lock(lock_);
        value_.prefetch();
    }

private:
    mutable FieldLock lock_;
    CompactText value_;
};

}  // namespace tovik
