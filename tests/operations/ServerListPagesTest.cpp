// The readers of the login server's blocked, muted and trusted pages, on answers
// a faulty server could give.
#include "operations/ServerListPages.h"

#include "kit/clock/Clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovik {
namespace {

using nlohmann::json;

TEST(ServerListPages, TotalsOutsideTheChannelsRangeOrOfAnotherKindReadAsTheNearestOrZero) {
    struct Case {
        json answer;
        int muted, trusted;
    } cases[] = {
        {{{"users_muted", -1e300}, {"trusted_users", 4294967296LL}}, std::numeric_limits<int>::min(),
         std::numeric_limits<int>::max()},
        {{{"users_muted", nullptr}, {"trusted", {"a", "b"}}}, 0, 2},
        {json::array({1, 2}), 0, 0},
        {"text", 0, 0},
    };
    for (const auto& c : cases) {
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
}

// The blocked total counts the entries kept, whatever the server's "users_blocked" says.
TEST(ServerListPages, TheBlockedTotalIsTheNumberOfEntriesKept) {
    const double past = kit::Clock::now() - 60;
    const json answer = {{"users_blocked", 40},
                         {"blocked", {{{"n", "ann"}}, {{"n", "bob"}, {"r", -1}}, {{"n", "cy"}, {"r", past}}, {{"m", "x"}}}}};
    EXPECT_EQ(ServerListPages::blocked(answer).total, 2);
    EXPECT_EQ(ServerListPages::blocked({{"users_blocked", 3}}).total, 0);
}

// Only an answer of exactly one entry, the user's and still in force, is a block.
TEST(ServerListPages, AUserIsBlockedOnlyByTheOneEntryOfAnExactSearch) {
    const double past = kit::Clock::now() - 60, later = kit::Clock::now() + 60;
    struct Case {
        const char* what;
        json entries;
        bool blocked;
    } cases[] = {
        {"the one entry", {{{"n", "Ann"}}}, true},
        {"without an end", {{{"n", "ann"}, {"r", -1}}}, true},
        {"until later", {{{"n", "ann"}, {"r", later}}}, true},
        {"released", {{{"n", "ann"}, {"r", past}}}, false},
        {"another user", {{{"n", "bob"}}}, false},
        {"one match among several", {{{"n", "ann"}}, {{"n", "anna"}}}, false},
        {"none", json::array(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerListPages::blocks({{"blocked", c.entries}}, "ann"), c.blocked) << c.what;
}

}  // namespace
}  // namespace tovik
