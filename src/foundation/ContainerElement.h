#pragma once

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// What the containers (Queue, Vector) and the sorted-array operations need to know
// about their elements, and the search and sort routines they share.
namespace tovik {

// The answer of every index search that finds nothing (the largest signed 32-bit integer).
inline constexpr int64_t kNotFound = 2147483647;

// The answer of a compare block, read by comparing it with 0: below 0 when the first
// element orders before the second, 0 when they compare the same, above 0 when the first
// orders after. Any negative answer counts as -1 and any positive one as 1.
// It does not turn into a bool: read as one, "after" would pass for "before" as well.
class Ordering {
public:
    constexpr explicit Ordering(int answer) : sign_(answer < 0 ? -1 : (answer > 0 ? 1 : 0)) {}
    // -1, 0 or 1.
    constexpr int sign() const { return sign_; }
    friend constexpr bool operator==(Ordering order, int value) { return order.sign_ == value; }
    friend constexpr std::strong_ordering operator<=>(Ordering order, int value) { return order.sign_ <=> value; }
    friend constexpr bool operator==(Ordering, Ordering) = default;

private:
    int sign_;
};

// A compare block: a three-way comparison of two elements, answered as an Ordering.
// It is made from a callable that answers an int (-1, 0, 1, or any negative or positive
// number) or an Ordering; one that answers a bool is refused, as a bool cannot say
// "after". A compare block is no less-than predicate and does not pass for one: the
// standard algorithms and ordered containers take its less(), and the containers' own
// searches and sort (lowerBound, boundedSort) read it as a three-way answer.
template <class T>
class Comparator {
    template <class Block>
    using Answer = std::invoke_result_t<const Block&, const T&, const T&>;

public:
    Comparator() = default;
    Comparator(std::nullptr_t) {}

    template <class Block>
        requires(!std::is_same_v<std::decay_t<Block>, Comparator> && !std::is_same_v<Answer<Block>, bool> &&
                 (std::is_convertible_v<Answer<Block>, int> || std::is_same_v<Answer<Block>, Ordering>))
    Comparator(Block block) : block_(answeringInt(std::move(block))) {}

    Ordering operator()(const T& a, const T& b) const { return Ordering(block_(a, b)); }

    explicit operator bool() const { return static_cast<bool>(block_); }
    friend bool operator==(const Comparator& compare, std::nullptr_t) { return !compare.block_; }

    // The strict weak order "a orders before b", for std::sort, std::set and the like.
    auto less() const {
        return [block = block_](const T& a, const T& b) { return block(a, b) < 0; };
    }

private:
    using Block = std::function<int(const T&, const T&)>;

    template <class Callable>
    static Block answeringInt(Callable block) {
        if constexpr (std::is_same_v<Answer<Callable>, Ordering>)
            return [block = std::move(block)](const T& a, const T& b) { return block(a, b).sign(); };
        else
            return block;
    }

    Block block_;
};

// The order of two elements of which one or both are missing (nil, or without what
// they are ordered by): a missing one after the other, two missing ones the same. An
// answer of "after" both ways, or "the same" for a missing one and every other, would
// be no order that a sort or a search can rely on.
constexpr int missingLast(bool firstPresent, bool secondPresent) {
    return firstPresent == secondPresent ? 0 : (firstPresent ? -1 : 1);
}

// An abstract comparator object; nothing in the system derives from it yet.
template <class T>
class Compare {
public:
    virtual ~Compare() = default;
    virtual int compare(const T& a, const T& b) const = 0;
};

namespace container_detail {

template <class X>
std::string describeValue(const X& value) {
    if constexpr (std::is_same_v<X, nlohmann::json>)
        return value.is_string() ? value.template get<std::string>() : value.dump();
    else if constexpr (requires { { value.description() } -> std::convertible_to<std::string>; })
        return value.description();
    else if constexpr (std::is_convertible_v<const X&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (std::is_arithmetic_v<X>)
        return fmt::format("{}", value);
    else
        return fmt::format("<{}>", static_cast<const void*>(&value));
}

template <class X>
const std::string* textOfValue(const X& value) {
    if constexpr (std::is_same_v<X, std::string>)
        return &value;
    else if constexpr (std::is_same_v<X, nlohmann::json>)
        return value.is_string() ? &value.template get_ref<const std::string&>() : nullptr;
    else
        return nullptr;
}

}  // namespace container_detail

// Element policy for value types (texts, numbers, JSON values): they are never nil,
// so a read that finds nothing answers an empty std::optional.
template <class T>
struct ElementTraits {
    using Maybe = std::optional<T>;
    static bool isNil(const T&) { return false; }
    static Maybe nil() { return std::nullopt; }
    static bool equal(const T& a, const T& b) { return a == b; }
    static std::string describe(const T& value) { return container_detail::describeValue(value); }
    // The element as text when it is one (for the text searches of Vector), else null.
    static const std::string* text(const T& value) { return container_detail::textOfValue(value); }
    static T deepCopy(const T& value) { return value; }
};

// Element policy for shared objects, the usual element. Nil is the null pointer and is
// never stored. Equality is the objects' own: two pointers are equal when they point
// to the same object or, when U has an operator==, to objects that compare equal.
// Objects without operator== are equal only to themselves. A description is U's
// description() when it has one.
template <class U>
struct ElementTraits<std::shared_ptr<U>> {
    using T = std::shared_ptr<U>;
    using Maybe = T;
    static bool isNil(const T& value) { return value == nullptr; }
    static Maybe nil() { return nullptr; }
    static bool equal(const T& a, const T& b) {
        if (a == b) return true;
        if constexpr (std::equality_comparable<U>)
            return a != nullptr && b != nullptr && *a == *b;
        else
            return false;
    }
    static std::string describe(const T& value) {
        return value ? container_detail::describeValue(*value) : std::string("(null)");
    }
    static const std::string* text(const T& value) {
        return value ? container_detail::textOfValue(*value) : nullptr;
    }
    // The object's own copy(): U::copy() when it has one, else its copy constructor.
    static T deepCopy(const T& value) {
        if (!value) return nullptr;
        if constexpr (requires { { value->copy() } -> std::convertible_to<T>; })
            return value->copy();
        else
            return std::make_shared<U>(*value);
    }
};

namespace container_detail {

// The lowest index whose element does not order before `key` (0..size), where
// compare(element, key) answers as a compare block does; the key is an element or
// what elements are ordered by (a name, an id). Stays inside the range whatever the
// comparator answers.
template <class T, class Key, class Cmp>
int64_t lowerBound(const std::vector<T>& items, const Key& key, const Cmp& compare) {
    size_t low = 0;
    size_t high = items.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (compare(items[middle], key) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int64_t>(low);
}

// The lowest index whose element compares the same as `element`, or kNotFound.
template <class T, class Cmp>
int64_t firstEqual(const std::vector<T>& items, const T& element, const Cmp& compare) {
    int64_t index = lowerBound(items, element, compare);
    if (index < static_cast<int64_t>(items.size()) && compare(items[static_cast<size_t>(index)], element) == 0)
        return index;
    return kNotFound;
}

// A bottom-up merge sort. Unlike std::sort it only ever reads inside the array, so a
// caller's block that is not a strict weak order (or answers at random) gives some
// permutation of the elements, never undefined behaviour. It is stable: a tie takes
// the element of the left run. The array given is left as it was until the sorted
// result replaces it.
template <class T, class Cmp>
void boundedSort(std::vector<T>& items, const Cmp& compare) {
    const size_t count = items.size();
    if (count < 2) return;
    std::vector<T> source = items;
    std::vector<T> target;
    target.reserve(count);
    for (size_t width = 1; width < count; width *= 2) {
        target.clear();
        for (size_t low = 0; low < count; low += 2 * width) {
            size_t middle = std::min(low + width, count);
            size_t high = std::min(low + 2 * width, count);
            size_t left = low;
            size_t right = middle;
            while (left < middle && right < high) {
                if (compare(source[right], source[left]) < 0)
                    target.push_back(std::move(source[right++]));
                else
                    target.push_back(std::move(source[left++]));
            }
            while (left < middle) target.push_back(std::move(source[left++]));
            while (right < high) target.push_back(std::move(source[right++]));
        }
        source.swap(target);
    }
    items = std::move(source);
}

template <class T>
bool validIndex(const std::vector<T>& items, int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(items.size());
}

template <class T>
int64_t indexOfEqual(const std::vector<T>& items, const T& element) {
    for (size_t i = 0; i < items.size(); ++i)
        if (ElementTraits<T>::equal(items[i], element)) return static_cast<int64_t>(i);
    return kNotFound;
}

template <class T>
void eraseEqualToAny(std::vector<T>& items, const std::vector<T>& unwanted) {
    std::erase_if(items, [&](const T& item) {
        for (const T& other : unwanted)
            if (ElementTraits<T>::equal(item, other)) return true;
        return false;
    });
}

template <class T>
void dropNil(std::vector<T>& items) {
    std::erase_if(items, [](const T& item) { return ElementTraits<T>::isNil(item); });
}

}  // namespace container_detail
}  // namespace tovik
