#pragma once

#include "foundation/ContainerElement.h"

#include <algorithm>
#include <compare>
#include <vector>

// Sorted-array operations and a binary search on plain arrays. They take no lock:
// the caller guards the array. Comparators are called as compare(elementOfArray, key)
// and the array must already be sorted by the same comparator.
namespace tovik {

// The first element that compares the same as the key, or nil.
template <class T>
typename ElementTraits<T>::Maybe getSortedObject(const std::vector<T>& array, const T& key,
                                                 const Comparator<T>& compare) {
    int64_t index = container_detail::firstEqual(array, key, compare);
    if (index == kNotFound) return ElementTraits<T>::nil();
    return array[static_cast<size_t>(index)];
}

// The lower bound (0..count): where the element goes to keep the order.
template <class T>
int64_t getInsertionIndex(const std::vector<T>& array, const T& element, const Comparator<T>& compare) {
    return container_detail::lowerBound(array, element, compare);
}

// The index of the first element that compares the same as the key, or kNotFound.
template <class T>
int64_t getSortedIndex(const std::vector<T>& array, const T& key, const Comparator<T>& compare) {
    return container_detail::firstEqual(array, key, compare);
}

// Inserts at the lower bound, before the elements that compare the same.
template <class T>
bool sortedInsert(std::vector<T>& array, const T& element, const Comparator<T>& compare) {
    array.insert(array.begin() + container_detail::lowerBound(array, element, compare), element);
    return true;
}

namespace container_detail {

// The element's own three-way comparison against another, as -1, 0 or 1: a member
// compare(other) when the element (or the object it points to) has one, else <=>.
template <class X>
int ownCompare(const X& a, const X& b) {
    if constexpr (requires { a.compare(b); }) {
        auto answer = a.compare(b);
        return answer < 0 ? -1 : (answer > 0 ? 1 : 0);
    } else {
        auto order = a <=> b;
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
}

template <class U>
int ownCompare(const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) {
    return ownCompare(*a, *b);
}

}  // namespace container_detail

// Binary search by the element's own comparison over low..high (clamped into the
// array); kNotFound when high is below low or nothing compares the same.
template <class T>
int64_t binarySearch(const std::vector<T>& array, const T& element, int64_t low, int64_t high) {
    if (ElementTraits<T>::isNil(element)) return kNotFound;
    low = std::max<int64_t>(low, 0);
    high = std::min<int64_t>(high, static_cast<int64_t>(array.size()) - 1);
    while (high >= low) {
        int64_t middle = low + (high - low) / 2;
        const T& candidate = array[static_cast<size_t>(middle)];
        if (ElementTraits<T>::isNil(candidate)) return kNotFound;
        int order = container_detail::ownCompare(element, candidate);
        if (order == 0) return middle;
        if (order > 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return kNotFound;
}

template <class T>
int64_t binarySearch(const std::vector<T>& array, const T& element) {
    return binarySearch(array, element, 0, static_cast<int64_t>(array.size()) - 1);
}

}  // namespace tovik
