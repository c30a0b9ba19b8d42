#include "voice/RecentMessageIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovik {
namespace {

// A draw that gives each of 1,500 ids twice in a row, then starts again: every id
// drawn twice is refused while it is among the last ones, and comes again once it
// is older than they.
TEST(RecentMessageIds, NoneOfTheLastIdsIsDrawnAgainAnOlderOneIs) {
    constexpr int32_t kIds = 1500;
    RecentMessageIds ids;
    int32_t next = 0;
    const auto eachTwice = [&] { return next++ / 2 % kIds; };
    std::vector<int32_t> drawn;
    for (int i = 0; i < 2 * kIds; ++i) drawn.push_back(ids.drawAnew(eachTwice));
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < std::min(drawn.size(), i + RecentMessageIds::kRemembered); ++j)
            ASSERT_NE(drawn[i], drawn[j]) << "draws " << i << " and " << j;
    EXPECT_EQ(drawn[kIds - 1], kIds - 1);
    EXPECT_EQ(drawn[kIds], 0) << "older than the last ones";
}

}  // namespace
}  // namespace tovik
