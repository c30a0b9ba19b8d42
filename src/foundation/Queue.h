#pragma once

#include "foundation/ContainerElement.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The general thread-safe list, in insertion order or sorted by a comparator given
// with each call. Elements are usually std::shared_ptr (see ElementTraits for what
// nil and equality mean); nil is never stored.
//
// Any thread may call any operation. Each one runs under the content lock (recursive)
// for its whole duration, reads included; comparators and element equality run with
// that lock held and must not wait for another thread that needs this queue.
// The queue object has a second lock of its own (lock()/unlock(), recursive) that no
// operation takes: callers hold it around a sequence of operations that must be
// atomic, e.g. a look-up followed by an insertion.
template <class T>
class Queue {
public:
    using Traits = ElementTraits<T>;
    using Maybe = typename Traits::Maybe;

    Queue() = default;
    explicit Queue(std::optional<std::string> name) : name_(std::move(name)) {}
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // The object lock, for callers' compound steps (BasicLockable).
    void lock() const { objectLock_.lock(); }
    void unlock() const { objectLock_.unlock(); }
    bool try_lock() const { return objectLock_.try_lock(); }

    // Keeps the first of each group of equal elements.
    void removeDuplicates() {
        Guard guard(contentLock_);
        std::vector<T> kept;
        for (const T& item : items_)
            if (container_detail::indexOfEqual(kept, item) == kNotFound) kept.push_back(item);
        items_ = std::move(kept);
    }

    bool contains(const T& element) const {
        Guard guard(contentLock_);
        return container_detail::indexOfEqual(items_, element) != kNotFound;
    }

    // Inserts at the index clamped into 0..size.
    void insert(const T& element, int64_t index) {
        if (Traits::isNil(element)) {
            TLOG_ERROR("Queue: Nil object!!! for index: {}", index);
            return;
        }
        Guard guard(contentLock_);
        int64_t at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(items_.size()));
        items_.insert(items_.begin() + at, element);
        TLOG_VERBOSE("Queue: Insert:{} at index:{}", logIdOf(element), at);
    }

    void reset() {
        Guard guard(contentLock_);
        items_.clear();
    }

    void setObject(const T& element, int64_t index) {
        if (Traits::isNil(element)) {
            TLOG_ERROR("[Que]:setObject Nil object!!! for index: {}", index);
            return;
        }
        Guard guard(contentLock_);
        if (!container_detail::validIndex(items_, index)) {
            TLOG_ERROR("[Que]:setObject index {} > queue.count: {}", index, items_.size());
            return;
        }
        items_[static_cast<size_t>(index)] = element;
    }

    bool empty() const {
        Guard guard(contentLock_);
        return items_.empty();
    }

    // The index of the first element that compares the same as the element, or where
    // the element would keep the order (0..size); 0 for nil.
    int64_t lowerBoundCb(const Comparator<T>& compare, const T& element) const {
        if (Traits::isNil(element)) return 0;
        Guard guard(contentLock_);
        return container_detail::lowerBound(items_, element, compare);
    }

    // The index of the first element that compares the same, or kNotFound.
    int64_t sortedIndex(const Comparator<T>& compare, const T& element) const {
        if (Traits::isNil(element)) return kNotFound;
        Guard guard(contentLock_);
        return container_detail::firstEqual(items_, element, compare);
    }

    // Inserts before the elements that compare the same; search and insertion are one step.
    bool insertSorted(const T& element, const Comparator<T>& compare) {
        if (Traits::isNil(element)) {
            TLOG_ERROR("[Que]->insertSorted nil object!");
            return false;
        }
        Guard guard(contentLock_);
        insert(element, container_detail::lowerBound(items_, element, compare));
        return true;
    }

    // Sorts in place; elements that compare the same keep their order.
    void sort(const Comparator<T>& compare) {
        Guard guard(contentLock_);
        container_detail::boundedSort(items_, compare);
    }

    void add(const T& element) {
        if (Traits::isNil(element)) {
            TLOG_ERROR("[Que]->add nil object!");
            return;
        }
        Guard guard(contentLock_);
        items_.push_back(element);
    }

    // The element, or nil for an index outside 0..size-1.
    Maybe getAtIndex(int64_t index) const {
        Guard guard(contentLock_);
        if (!container_detail::validIndex(items_, index)) return Traits::nil();
        return items_[static_cast<size_t>(index)];
    }

    void removeAtIndex(int64_t index) {
        Guard guard(contentLock_);
        if (!container_detail::validIndex(items_, index)) {
            TLOG_ERROR("Queue: Error trying to remove an object not in the queue");
            return;
        }
        items_.erase(items_.begin() + index);
    }

    int64_t size() const {
        Guard guard(contentLock_);
        return static_cast<int64_t>(items_.size());
    }
    int64_t count() const { return size(); }

    // "(", one line per element indented by four blanks, commas between, ")".
    std::string toString() const {
        Guard guard(contentLock_);
        std::string text = "(";
        for (size_t i = 0; i < items_.size(); ++i) {
            text += "\n    " + Traits::describe(items_[i]);
            if (i + 1 < items_.size()) text += ",";
        }
        text += "\n)";
        return text;
    }

    int64_t indexOfObject(const T& element) const {
        Guard guard(contentLock_);
        return container_detail::indexOfEqual(items_, element);
    }

    void dumpQueue() const {}

    void removeObjectsInArray(const std::vector<T>& elements) {
        Guard guard(contentLock_);
        container_detail::eraseEqualToAny(items_, elements);
    }

    // Replaces the contents with a snapshot of the other queue's; nil only clears.
    // Never holds both queues' locks at once.
    void copyFrom(const Queue* other) {
        std::vector<T> snapshot = other ? other->queue() : std::vector<T>{};
        Guard guard(contentLock_);
        items_ = std::move(snapshot);
    }

    // An unnamed queue with the same (shared) elements in the same order.
    std::shared_ptr<Queue> copy() const {
        auto result = std::make_shared<Queue>();
        result->setQueue(queue());
        return result;
    }

    std::optional<std::string> name() const {
        std::lock_guard guard(nameLock_);
        return name_;
    }
    void setName(std::optional<std::string> name) {
        std::lock_guard guard(nameLock_);
        name_ = std::move(name);
    }

    // A snapshot of the inner array; the array itself is never handed out.
    std::vector<T> queue() const {
        Guard guard(contentLock_);
        return items_;
    }
    // Hands the inner array to visit(items) in place, under the queue's content lock,
    // for a reader that would otherwise copy every element (the visitor must not keep
    // the reference past its return).
    template <class Visit>
    void read(Visit&& visit) const {
        Guard guard(contentLock_);
        visit(static_cast<const std::vector<T>&>(items_));
    }
    // Replaces the inner array; nil elements are left out.
    void setQueue(std::vector<T> items) {
        container_detail::dropNil(items);
        Guard guard(contentLock_);
        items_ = std::move(items);
    }

private:
    using Guard = std::lock_guard<std::recursive_mutex>;

    // A transport work item is logged by its connection id, anything else as nil.
    static std::string logIdOf(const T& element) {
        if constexpr (requires { element->connectionId(); })
            return fmt::format("{}", element->connectionId());
        else
            return "(null)";
    }

    mutable std::recursive_mutex objectLock_;
    mutable std::recursive_mutex contentLock_;
    std::vector<T> items_;
    mutable std::mutex nameLock_;
    std::optional<std::string> name_;
};

}  // namespace tovik
