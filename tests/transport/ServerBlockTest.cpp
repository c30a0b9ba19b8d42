/*
 * Checks that a ServerBlock recognises its connection and confirmation ids, and when it counts as
 * old, on a manual clock.
 */
#include "kit/clock/Clock.h"
#include "transport/ServerBlock.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(ServerBlockTest, MatchesBothIdsIgnoringCaseWithNoneAsEmpty) {
    kit::Clock::useManualTime(1e9);
    struct Case {
        std::optional<std::string> connection, confirmation;
        std::string askedConnection, askedConfirmation;
        bool matches;
    };
    // An absent id and an empty one match each other, and both ids have to match: a different
    // confirmation id alone is enough to fail.
    const std::vector<Case> cases = {
        {"abc", "r1", "abc", "r1", true},
        {"ABC", "R1", "abc", "r1", true},
        {"abc", "r1", "abc", "r2", false},
        {"abc", std::nullopt, "abc", "", true},
        {std::nullopt, std::nullopt, "", "", true},
        {"abc", "r1", "abd", "r1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerBlock(c.connection, c.confirmation).isThis(c.askedConnection, c.askedConfirmation), c.matches)
            << c.askedConnection << "/" << c.askedConfirmation;
}

TEST(ServerBlockTest, OldOnlyMoreThanThirtySecondsAfterBirth) {
    // With the clock standing still, the birth time can be compared exactly.
    kit::Clock::useManualTime(1e9);
    ServerBlock block("abc", "r1");
    double born = kit::Clock::nowSinceReferenceDate();
    EXPECT_EQ(block.timeBorn(), born);
    // Exactly 30 s is not yet old. The time is passed in, so the clock need not move.
    EXPECT_FALSE(block.isOld(born + 30));
    EXPECT_TRUE(block.isOld(born + 30.5));
}

}  // namespace
}  // namespace tovik
