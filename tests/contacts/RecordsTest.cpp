/*
 * Checks the entries for blocked users, muted users and blocked channels: their fresh values,
 * their equality and hashes, and the comparators that order them. Names count without regard to
 * case in all of these. A comparator answers -1, 0 or 1 and not a yes or no, so a sort has to wrap
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contacts/BlockedChannelEntry.h"
#include "contacts/BlockedUserEntry.h"
#include "contacts/MutedUserEntry.h"

namespace tovik {
namespace {

TEST(ModerationEntries, FreshEntries) {
    auto blocked = BlockedUserEntry::initWithUser("bob", "admin", 1000);
    EXPECT_EQ(blocked->user(), "bob");
    EXPECT_EQ(blocked->blockedBy(), "admin");
    EXPECT_EQ(blocked->timeBlocked(), 1000);
    EXPECT_EQ(blocked->releaseTime(), 0);
    EXPECT_FALSE(blocked->selected());
    auto muted = MutedUserEntry::initWithUser("bob", "", 5);
    EXPECT_EQ(muted->mutedBy(), "");
    EXPECT_EQ(muted->timeMuted(), 5);
    EXPECT_EQ(muted->releaseTime(), 0);
}

TEST(ModerationEntries, EqualityIgnoresCaseButNotKind) {
    auto mutedBob = MutedUserEntry::initWithUser("Bob", "a", 1);
    auto mutedbob = MutedUserEntry::initWithUser("bob", "b", 2);
    auto blockedBob = BlockedUserEntry::initWithUser("bob", "a", 1);
    EXPECT_TRUE(mutedBob->isEqual(*mutedbob));
    EXPECT_EQ(mutedBob->hash(), mutedbob->hash());
    // Both entries are for bob, so only their kind can make them unequal. The next check asks from
    // the blocked side, as equality has to hold or fail the same way round.
    EXPECT_FALSE(mutedBob->isEqual(*blockedBob));
    EXPECT_FALSE(blockedBob->isEqual(*mutedbob));
    EXPECT_TRUE(blockedBob->isEqual(*BlockedUserEntry::initWithUser("BOB", "", 0)));
    EXPECT_FALSE(blockedBob->isEqual(*BlockedUserEntry::initWithUser("bobby", "", 0)));
}

TEST(ModerationEntries, OrderByUserIgnoringCase) {
    auto order = BlockedUserEntry::getCompareBlock();
    auto a = BlockedUserEntry::initWithUser("alice", "", 0);
    auto b = BlockedUserEntry::initWithUser("Bob", "", 0);
    EXPECT_EQ(order(a, b), -1);
    EXPECT_EQ(order(b, a), 1);
    // The blocker and the time differ as well, so 0 shows that the name alone decides the order.
    EXPECT_EQ(order(b, BlockedUserEntry::initWithUser("BOB", "x", 9)), 0);
    // A null sorts behind an entry: -1 with the null on the right, 1 with it on the left.
    EXPECT_EQ(order(a, nullptr), -1);
    EXPECT_EQ(order(nullptr, a), 1);
    EXPECT_EQ(MutedUserEntry::getCompareBlock()(MutedUserEntry::initWithUser("b", "", 0),
                                                MutedUserEntry::initWithUser("A", "", 0)),
              1);
}

TEST(BlockedChannels, EqualityAndOrders) {
    auto beta = BlockedChannelEntry::initWithName("Beta", 10);
    auto alpha2 = BlockedChannelEntry::initWithName("alpha2", 3);
    EXPECT_TRUE(beta->isEqual(*BlockedChannelEntry::initWithName("BETA", 1)));
    EXPECT_EQ(beta->hash(), BlockedChannelEntry::initWithName("beta", 1)->hash());
    EXPECT_FALSE(beta->isEqual(*alpha2));

    std::vector<std::shared_ptr<BlockedChannelEntry>> list = {beta, alpha2};
    auto byName = BlockedChannelEntry::getCbName();
    // std::sort needs a strict order, so equal names must give false; "< 0" does that, while the
    // bare result would turn both -1 and 1 into true.
    std::sort(list.begin(), list.end(), [&](auto& x, auto& y) { return byName(x, y) < 0; });
    // By plain character codes "Beta" would come first, as 'B' is below 'a'.
    EXPECT_EQ(list.front(), alpha2);

    auto third = BlockedChannelEntry::initWithName("gamma", 7);
    list = {beta, third, alpha2};
    auto byPosition = BlockedChannelEntry::getCbPosition();
    std::sort(list.begin(), list.end(), [&](auto& x, auto& y) { return byPosition(x, y) < 0; });
    EXPECT_EQ(list, (std::vector<std::shared_ptr<BlockedChannelEntry>>{alpha2, third, beta}));
    // A null counts as position 0 here: it ties with an entry at 0 and comes before alpha2 at 3.
    // By name it goes last instead.
    EXPECT_EQ(byPosition(nullptr, BlockedChannelEntry::initWithName("x", 0)), 0);
    EXPECT_EQ(byPosition(nullptr, alpha2), -1);
    EXPECT_EQ(byName(nullptr, alpha2), 1);
}

}  // namespace
}  // namespace tovik
