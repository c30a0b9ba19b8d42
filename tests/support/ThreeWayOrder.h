#pragma once

#include "foundation/ContainerElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovik::test {

// Whether a compare block is a strict weak order over the given elements, as every sort
// and sorted search needs: each element the same as itself, every pair answered the
// opposite way round, and both "before" and "the same" carried over to a third element.
// Names the first triple that breaks it.
template <class T>
::testing::AssertionResult isThreeWayOrder(const Comparator<T>& compare, const std::vector<T>& elements) {
    const size_t count = elements.size();
    for (size_t i = 0; i < count; ++i) {
        if (compare(elements[i], elements[i]) != 0)
            return ::testing::AssertionFailure() << "element " << i << " is not the same as itself";
        for (size_t j = 0; j < count; ++j) {
            const int ij = compare(elements[i], elements[j]).sign();
            if (ij != -compare(elements[j], elements[i]).sign())
                return ::testing::AssertionFailure() << "elements " << i << " and " << j << " answer alike both ways";
            for (size_t k = 0; k < count; ++k) {
                const int jk = compare(elements[j], elements[k]).sign();
                if (ij == jk && ij != 1 && compare(elements[i], elements[k]) != ij)
                    return ::testing::AssertionFailure()
                           << "elements " << i << ", " << j << ", " << k << ": " << (ij < 0 ? "before" : "the same")
                           << " does not carry over";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One order of a table of a folder's orders, told by its name when it fails.
struct NamedOrder {
    const char* name;
    std::function<::testing::AssertionResult()> check;
};

// The table's entry for the compare block over the elements.
template <class T>
NamedOrder order(const char* name, Comparator<T> compare, std::type_identity_t<std::vector<T>> elements) {
    auto check = [compare = std::move(compare), elements = std::move(elements)] {
        return isThreeWayOrder(compare, elements);
    };
    return {name, std::move(check)};
}

// Each order of the table is a strict weak order over its elements (isThreeWayOrder).
inline void expectStrictWeakOrders(const std::vector<NamedOrder>& orders) {
    for (const auto& order : orders) EXPECT_TRUE(order.check()) << order.name;
}

}  // namespace tovik::test
