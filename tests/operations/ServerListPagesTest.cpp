// The readers of the login server's blocked, muted and trusted pages, on answers
// a faulty server could give.
#include "operations/ServerListPages.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovik {
namespace {

using nlohmann::json;

TEST(ServerListPages, TotalsOutsideTheChannelsRangeOrOfAnotherKindReadAsTheNearestOrZero) {
    struct Case {
        json answer;
        int blocked, muted, trusted;
    } cases[] = {
        {{{"users_blocked", 1e300}, {"users_muted", -1e300}, {"trusted_users", 4294967296LL}},
         std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
        {{{"users_blocked", "3"}, {"users_muted", nullptr}, {"trusted", {"a", "b"}}}, 0, 0, 2},
        {json::array({1, 2}), 0, 0, 0},
        {"text", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerListPages::blocked(c.answer).total, c.blocked) << c.answer.dump();
        EXPECT_EQ(ServerListPages::muted(c.answer).total, c.muted) << c.answer.dump();
        EXPECT_EQ(ServerListPages::trusted(c.answer).total, c.trusted) << c.answer.dump();
    }
}

TEST(ServerListPages, EntriesWithoutAUserOrOfAnotherKindAreDropped) {
    const json answer = {{"blocked", {{{"n", "ann"}, {"m", "bob"}, {"t", 5}}, {{"m", "bob"}}, 7, "cy"}},
                         {"trusted", {"eve", "", 7, nullptr}}};
    const auto blocked = ServerListPages::blocked(answer);
    ASSERT_EQ(blocked.entries.size(), 1u);
    EXPECT_EQ(blocked.entries[0]->user(), "ann");
    EXPECT_EQ(ServerListPages::trusted(answer).names, std::vector<std::string>{"eve"});
    EXPECT_TRUE(ServerListPages::blocks(answer, "ANN"));
    EXPECT_FALSE(ServerListPages::blocks(answer, "cy"));
}

}  // namespace
}  // namespace tovik
