#pragma once

#include "foundation/ContainerElement.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// The thread-safe list of the contact model: kept in insertion order or sorted by a
// comparator given with each call. Elements are usually std::shared_ptr (see
// ElementTraits for what nil and equality mean); nil is never stored.
//
// Any thread may call any operation. Each one runs under the vector's own recursive
// lock for its whole duration, reads included. Callers take the same lock
// (lock()/unlock(), e.g. through std::scoped_lock) around a sequence that must be
// atomic, such as a search followed by get(). Comparators and element equality run
// with the lock held and must not wait for another thread that needs this vector.
template <class T>
class Vector {
public:
    using Traits = ElementTraits<T>;
    using Maybe = typename Traits::Maybe;

    Vector() = default;
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    // The vector's lock (BasicLockable).
    void lock() const { lock_.lock(); }
    void unlock() const { lock_.unlock(); }
    bool try_lock() const { return lock_.try_lock(); }

    bool add(const T& element) {
        if (Traits::isNil(element)) return false;
        Guard guard(lock_);
        items_.push_back(element);
        return true;
    }

    // The index of the first element that compares the same, or kNotFound.
    int64_t sortedIndex(const Comparator<T>& compare, const T& element) const {
        if (Traits::isNil(element)) return kNotFound;
        Guard guard(lock_);
        return container_detail::firstEqual(items_, element, compare);
    }

    // The lower bound (0..size): where the element goes to keep the order.
    int64_t nextSortedIndex(const Comparator<T>& compare, const T& element) const {
        if (Traits::isNil(element)) return 0;
        Guard guard(lock_);
        return container_detail::lowerBound(items_, element, compare);
    }

    // The lower bound for a key that is not an element (a name, an id): the lowest
    // index whose element does not order before the key, where order(element, key)
    // answers as a compare block does.
    template <class Key, class Order>
    int64_t lowerBoundOf(const Key& key, const Order& order) const {
        Guard guard(lock_);
        return container_detail::lowerBound(items_, key, order);
    }

    // Inserts before the elements that compare the same; search and insertion are one step.
    bool addSorted(const T& element, const Comparator<T>& compare) {
        if (Traits::isNil(element)) return false;
        Guard guard(lock_);
        insert(container_detail::lowerBound(items_, element, compare), element);
        return true;
    }

    bool empty() const {
        Guard guard(lock_);
        return items_.empty();
    }

    void reset() {
        Guard guard(lock_);
        items_.clear();
    }

    void reserve(int64_t) {}

    // The element, or nil for an index outside 0..size-1.
    Maybe get(int64_t index) const {
        Guard guard(lock_);
        if (!container_detail::validIndex(items_, index)) return Traits::nil();
        return items_[static_cast<size_t>(index)];
    }

    int64_t indexOfObject(const T& element) const {
        Guard guard(lock_);
        return container_detail::indexOfEqual(items_, element);
    }

    // Replaces the element at an index in 0..size-1; anything else changes nothing.
    void set(int64_t index, const T& element) {
        if (Traits::isNil(element)) return;
        Guard guard(lock_);
        if (container_detail::validIndex(items_, index)) items_[static_cast<size_t>(index)] = element;
    }

    // Inserts at an index in 0..size; an index outside that range changes nothing.
    void insert(int64_t index, const T& element) {
        if (Traits::isNil(element)) {
            TLOG_ERROR("Vector::insert Nil object!");
            return;
        }
        Guard guard(lock_);
        if (index < 0 || index > static_cast<int64_t>(items_.size())) {
            TLOG_ERROR("Vector::insert index {} > size: {}", index, items_.size());
            return;
        }
        items_.insert(items_.begin() + index, element);
    }

    bool contains(const T& element) const {
        Guard guard(lock_);
        return container_detail::indexOfEqual(items_, element) != kNotFound;
    }

    void removeAtIndex(int64_t index) {
        Guard guard(lock_);
        if (container_detail::validIndex(items_, index)) items_.erase(items_.begin() + index);
    }

    // Removes every equal element; YES in every case.
    bool remove(const T& element) {
        Guard guard(lock_);
        if (std::erase_if(items_, [&](const T& item) { return Traits::equal(item, element); }) == 0)
            TLOG_VERBOSE("Vector cant find object to remove: {}", Traits::describe(element));
        return true;
    }

    int64_t size() const {
        Guard guard(lock_);
        return static_cast<int64_t>(items_.size());
    }

    // The same (shared) elements in the same order.
    std::shared_ptr<Vector> copy() const {
        auto result = std::make_shared<Vector>();
        result->setVector(getArray());
        return result;
    }

    // A copy of every element made by the element's own copy (ElementTraits::deepCopy).
    std::shared_ptr<Vector> deepCopy() const {
        std::vector<T> copies;
        {
            Guard guard(lock_);
            copies.reserve(items_.size());
            for (const T& item : items_) copies.push_back(Traits::deepCopy(item));
        }
        auto result = std::make_shared<Vector>();
        result->setVector(std::move(copies));
        return result;
    }

    // The index of the first text element equal to the text ignoring case; elements
    // that are not texts are skipped; -1 when none matches or the text is nil.
    int64_t findStringIgnoreCase(std::optional<std::string_view> text) const {
        return findText(text, [](std::string_view a, std::string_view b) { return text::equalsIgnoreCase(a, b); });
    }

    // As findStringIgnoreCase, but case-sensitive.
    int64_t findString(std::optional<std::string_view> text) const {
        return findText(text, [](std::string_view a, std::string_view b) { return a == b; });
    }

    // Sorts the texts ignoring case; a pair with a non-text element compares the same.
    void sortStringData() {
        sort([](const T& a, const T& b) {
            const std::string* first = Traits::text(a);
            const std::string* second = Traits::text(b);
            if (first == nullptr || second == nullptr) {
                TLOG_ERROR("Vector: trying to sort non string data!!!");
                return 0;
            }
            return text::compareIgnoreCase(*first, *second);
        });
    }

    // Sorts in place; the order of elements that compare the same is not defined.
    // Safe with any comparator, also one that is not a strict weak order.
    void sort(const Comparator<T>& compare) {
        Guard guard(lock_);
        container_detail::boundedSort(items_, compare);
    }

    // Sorts by an element's comparison operation: std::invoke(selector, a, b) answers
    // -1, 0 or 1 (e.g. a member int U::compare(const T& other) const).
    template <class Selector>
    void sortUsingSelector(Selector selector) {
        sort([&](const T& a, const T& b) { return static_cast<int>(std::invoke(selector, a, b)); });
    }

    // The element descriptions joined by "; ".
    std::string toString() const {
        Guard guard(lock_);
        std::string text;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i > 0) text += "; ";
            text += Traits::describe(items_[i]);
        }
        return text;
    }

    // A snapshot of the contents.
    std::vector<T> getArray() const {
        Guard guard(lock_);
        return items_;
    }

    // Removes the first `count` elements when there are at least that many.
    void removeFirst(int64_t count) {
        Guard guard(lock_);
        if (count < 0 || count > static_cast<int64_t>(items_.size())) return;
        items_.erase(items_.begin(), items_.begin() + count);
    }

    void removeObjectsInArray(const std::vector<T>& elements) {
        Guard guard(lock_);
        container_detail::eraseEqualToAny(items_, elements);
    }

    // A snapshot of the inner array; the array itself is never handed out.
    std::vector<T> vector() const { return getArray(); }
    // Replaces the inner array; nil elements are left out.
    void setVector(std::vector<T> items) {
        container_detail::dropNil(items);
        Guard guard(lock_);
        items_ = std::move(items);
    }

private:
    using Guard = std::lock_guard<std::recursive_mutex>;

    template <class Equal>
    int64_t findText(std::optional<std::string_view> text, const Equal& equal) const {
        if (!text) return -1;
        Guard guard(lock_);
        for (size_t i = 0; i < items_.size(); ++i) {
            const std::string* item = Traits::text(items_[i]);
            if (item != nullptr && equal(*item, *text)) return static_cast<int64_t>(i);
        }
        return -1;
    }

    mutable std::recursive_mutex lock_;
    std::vector<T> items_;
};

}  // namespace tovik
