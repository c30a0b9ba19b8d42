#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/ThreeWayOrder.h"
#include "transport/ServerItem.h"

namespace tovik {
namespace {

// The order of the send and read queues, over items of one connection id, ids that
// differ only in case, an empty id and missing items.
TEST(CompareBlocks, TheQueueOrderIsAStrictWeakOrder) {
    const auto item = [](const char* connectionId) {
        return std::make_shared<ServerItem>(nullptr, connectionId, std::nullopt);
    };
    EXPECT_TRUE(test::isThreeWayOrder(ServerItem::getCompareBlock(),
                                      {item("c1"), item("c1"), item("C1"), item("c2"), item(""), nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
