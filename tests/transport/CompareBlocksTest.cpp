#include <gtest/gtest.h>

#include <string>

#include "support/ThreeWayOrder.h"
#include "transport/ServerItem.h"

namespace tovik {
namespace {

// The order of the send and read queues, over items of one connection id, ids that
// differ only in case, an empty id and missing items.
TEST(CompareBlocks, TheQueueOrderIsAStrictWeakOrder) {
    EXPECT_TRUE(test::isThreeWayOrder(ServerItem::getCompareBlock(),
                                      {ServerItem::probe("c1"), ServerItem::probe("c1"), ServerItem::probe("C1"),
                                       ServerItem::probe("c2"), ServerItem::probe(""), nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
