#include <gtest/gtest.h>

#include "config/ImageCacheEntry.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

// The order of a theme's image cache, over names that differ only in case, an empty
// name and missing entries.
TEST(CompareBlocks, TheImageCacheOrderIsAStrictWeakOrder) {
    ImageCacheEntry lower("b.png"), upper("B.png"), other("a.png"), unnamed("");
    EXPECT_TRUE(test::isThreeWayOrder(Comparator<const ImageCacheEntry*>(&ImageCacheEntry::compare),
                                      {&lower, &upper, &other, &unnamed, nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
