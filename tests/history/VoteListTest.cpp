#include "history/VoteList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tovik {
namespace {

TEST(VoteList, EmptyListFindsNothing) {
    VoteList list;
    EXPECT_FALSE(list.update(VoteListEntry("a", 1, 2)));
    EXPECT_FALSE(list.remove("a"));
    EXPECT_EQ(list.get("a"), nullptr);
    EXPECT_EQ(list.count(), 0u);
}

TEST(VoteList, InsertKeepsOrderAndRefusesAPresentVid) {
    VoteList list;
    for (const char* vid : {"m", "B", "z", "a", "b"}) EXPECT_TRUE(list.insert(VoteListEntry::initWithVid(vid)));
    EXPECT_FALSE(list.insert(VoteListEntry::initWithVid("m", 9, 9)));
    EXPECT_FALSE(list.insert(nullptr));
    EXPECT_EQ(list.count(), 5u);
    EXPECT_EQ(list.get("m")->likeCount(), 0);  // the refused entry changed nothing
    // Every vid is found by the binary search, which needs the byte order.
    for (const char* vid : {"B", "a", "b", "m", "z"}) EXPECT_TRUE(list.get(vid)) << vid;
}

TEST(VoteList, UpdateGetAndRemoveByExactVid) {
    VoteList list;
    ASSERT_TRUE(list.insert(VoteListEntry::initWithVid("Vid1", 1, 1)));
    ASSERT_TRUE(list.insert(VoteListEntry::initWithVid("vid2")));
    list.get("Vid1")->setVoteState(VoteListEntry::VoteLike);

    EXPECT_TRUE(list.update(VoteListEntry("Vid1", 7, 3)));
    auto stored = list.get("Vid1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->likeCount(), 7);
    EXPECT_EQ(stored->unlikeCount(), 3);
    EXPECT_EQ(stored->voteState(), VoteListEntry::VoteLike);  // the own vote stays

    EXPECT_EQ(list.get("vid1"), nullptr);  // letter case counts
    EXPECT_FALSE(list.update(VoteListEntry("VID1", 0, 0)));
    EXPECT_FALSE(list.remove("VID1"));
    EXPECT_TRUE(list.remove("Vid1"));
    EXPECT_FALSE(list.remove("Vid1"));
    EXPECT_EQ(list.get("Vid1"), nullptr);
    EXPECT_TRUE(list.get("vid2"));
}

TEST(VoteListEntry, IdentityIsTheVid) {
    VoteListEntry a("x", 1, 2), b("x", 5, 6), c("X");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.voteState(), VoteListEntry::VoteNone);
}

// Entries handed out by get() are changed by their callers while others use the list.
TEST(VoteList, CallersOnSeveralThreads) {
    VoteList list;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string vid = "v" + std::to_string(i % 50);
                list.insert(VoteListEntry::initWithVid(vid));
                if (auto entry = list.get(vid)) entry->setVoteState(t % 3);
                list.update(VoteListEntry(vid, i, t));
                if (i % 7 == 0) list.remove(vid);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(list.count(), 50u);
}

}  // namespace
}  // namespace tovik
