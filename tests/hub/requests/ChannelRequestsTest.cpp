/*
 * Runs votes, moderation commands and user-list queries against scripted channel locations, then
 * checks both what the locations received and what the request concluded. A test makes locations
 * with the fixture's key pair, scripts their answers and builds a channel that carries the public
 * half of that pair and the locations' addresses. Requests that get their answers are simply run
 * to completion. Where a location stays silent, the clock must not be moved before the contexts
 * are reading, because a deadline is counted from the confirmed send.
 */
#include "contacts/ChannelUser.h"
#include "contacts/Conversation.h"
#include "requests/NetworkChannelAdminUpdate.h"
#include "requests/NetworkChannelUsersGet.h"
#include "requests/NetworkChannelVote.h"

#include "PeerNetwork.h"
#include "RequestWaits.h"

namespace tovik {
namespace {

using testnet::ChannelLocation;
using Behaviour = testnet::ContactPeer::Behaviour;
using nlohmann::json;

class ChannelRequestsTest : public testing::PeerNetworkTest {
protected:
    // Every call adds another location under the same name and key pair, so one channel can have
    // several locations that behave differently.
    std::shared_ptr<ChannelLocation> location(Behaviour behaviour = Behaviour::Reply) {
        auto location = add<ChannelLocation>("news", channelKeys_);
        location->setBehaviour(behaviour);
        return location;
    }
    // Changes the channel it is given and hands the same pointer back with its concrete type, so
    // that a Conversation can be placed like a Channel. A test that wants another key, or none,
    // has to set it afterwards. With rank 10 a location is reached by one address; tests that pass
    // 20 also get its TCP twin.
    template <class C>
    std::shared_ptr<C> placed(std::shared_ptr<C> channel, const std::vector<std::shared_ptr<testnet::ContactPeer>>& at,
                              int rank = 10) {
        channel->setPublicKey(channelKeys_->getKeyPublic());
        channel->setLocations(locationsOf(at, rank));
        return channel;
    }
    std::shared_ptr<Channel> channelAt(const std::vector<std::shared_ptr<testnet::ContactPeer>>& at, int rank = 10) {
        return placed(Channel::initWithName("news"), at, rank);
    }
    static std::vector<std::string> names(const NetworkChannelUsersGet::Users& users) {
        std::vector<std::string> result;
        for (const auto& user : users) result.push_back(user->name());
        return result;
    }

    // GoogleTest makes a new fixture object per test, so the pair is shared by the locations and
    // channels of one test but not between tests.
    std::shared_ptr<RsaKeyPairImpl> channelKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
};

// --- Votes ---

TEST_F(ChannelRequestsTest, OnlyAVoteReplySignedByTheChannelVotedInCounts) {
    auto otherKeys = std::make_shared<RsaKeyPairImpl>(1024);
    signers_->add("news", ContactTypeChannel, channelKeys_->getKeyPublic());
    signers_->add("sports", ContactTypeChannel, otherKeys->getKeyPublic());
    // The signer's name and key are varied separately. The name matches without regard to case,
    // and the last row fails because the signature does not fit the key registered for that name.
    struct Case {
        const char* signer;
        std::shared_ptr<RsaKeyPairImpl> keys;
        bool counts;
    } cases[] = {
        {"news", channelKeys_, true},
        {"NEWS", channelKeys_, true},
        {"sports", otherKeys, false},  // a valid signature, of another channel
        {"news", otherKeys, false},
    };
    for (const auto& c : cases) {
        auto at = location();
        at->setVoteReply({{"like", 7}, {"unlike", 2}, {"ts", 1700000000}, {"votes", 4}});
        at->signVotesAs(c.signer, c.keys);
        auto vote = std::make_shared<NetworkChannelVote>(client_, channelAt({at}), "like", "v-17");
        ASSERT_TRUE(runToCompletion(vote)) << c.signer;
        EXPECT_EQ(vote->success(), c.counts) << c.signer;
        // A refused reply leaves the counters at 0 instead of the 7 likes and 4 votes it carried.
        EXPECT_EQ(vote->likes(), c.counts ? 7 : 0) << c.signer;
        EXPECT_EQ(vote->votesLeft(), c.counts ? 4 : 0) << c.signer;
        // The vote goes out before its reply can be judged, so it is checked for the refused rows
        // too. JSON objects compare by content, so the order of the keys does not matter.
        ASSERT_TRUE(at->waitForRequests(1));
        EXPECT_TRUE(at->requests().front().enciphered);
        EXPECT_EQ(at->requests().front().body, json::parse(R"({"command":"vote","vid":"v-17","action":"like"})"));
    }
}

TEST_F(ChannelRequestsTest, AVoteReplyWithoutTimeOrVotesGivesMinusOneAndZero) {
    signers_->add("news", ContactTypeChannel, channelKeys_->getKeyPublic());
    auto at = location();
    // Neither field is needed for success: a missing ts reads as -1 and missing votes as 0.
    at->setVoteReply({{"like", 1}, {"unlike", 0}});
    auto vote = std::make_shared<NetworkChannelVote>(client_, channelAt({at}), "unlike", "v-1");
    ASSERT_TRUE(runToCompletion(vote));
    EXPECT_TRUE(vote->success());
    EXPECT_EQ(vote->timestamp(), -1);
    EXPECT_EQ(vote->votesLeft(), 0);
}

// --- Moderation ---

TEST_F(ChannelRequestsTest, ModerationCommandsSendTheirTimesOnlyWhenGiven) {
    // A negative time means not given and drops the field, while 0 is a real value: release 0 must
    // appear in the body as 0.0. A test for a nonzero time would lose it.
    struct Case {
        std::string command;
        double release, duration;
        json expected;
    } cases[] = {
        {"channel_block", 0, 3600, {{"command", "channel_block"}, {"username", "eve"}, {"release", 0.0}, {"duration", 3600.0}}},
        {"channel_kick", -1, -1, {{"command", "channel_kick"}, {"username", "eve"}}},
    };
    for (const auto& c : cases) {
        auto at = location();
        auto update = std::make_shared<NetworkChannelAdminUpdate>(client_, channelAt({at}), c.command, "eve",
                                                                  c.release, c.duration);
        ASSERT_TRUE(runToCompletion(update)) << c.command;
        EXPECT_TRUE(update->success()) << c.command;
        ASSERT_TRUE(at->waitForRequests(1));
        EXPECT_EQ(at->requests().front().body, c.expected);
    }
}

TEST_F(ChannelRequestsTest, ASilentLocationFailsAChannelRequestWithAReadError) {
    auto good = location();
    auto silent = location(Behaviour::ConfirmOnly);
    auto update = std::make_shared<NetworkChannelAdminUpdate>(client_, channelAt({good, silent}), "channel_mute", "eve");
    auto completed = start(update);
    ASSERT_TRUE(good->waitForRequests(1));
    ASSERT_TRUE(silent->waitForRequests(1));
    // The good location's reply sets success while the request runs on for the silent one, so
    // success() seen during a run is not the final outcome.
    ASSERT_TRUE(test::eventually([&] { return update->success(); }));
    // If the clock moved before the silent context was reading, the deadline would be counted from
    // the later time and the request would not end.
    ASSERT_TRUE(test::eventually([&] { return testing::everyContextReadingOrDone(*update); }));
    // An answer is due 15 seconds after the whole second of the send and fails once the clock is
    // in a later second, so 17 seconds is past it whatever the starting fraction.
    advance(17);
    ASSERT_TRUE(completes(completed));
    EXPECT_TRUE(update->error());
    EXPECT_EQ(update->errorString(), "read error");
}

TEST_F(ChannelRequestsTest, AChannelWithoutKeyGetsASignedPacketInClear) {
    auto at = location();
    auto channel = channelAt({at});
    // Has to follow channelAt, which sets the key. Without a key the packet is still signed and
    // sent, whereas an invitation to a contact without a key sends nothing.
    channel->setPublicKey(nullptr);
    auto update = std::make_shared<NetworkChannelAdminUpdate>(client_, channel, "channel_unblock", "eve");
    ASSERT_TRUE(runToCompletion(update));
    ASSERT_TRUE(at->waitForRequests(1));
    EXPECT_FALSE(at->requests().front().enciphered);
    EXPECT_TRUE(at->requests().front().signedBySender);
    EXPECT_TRUE(update->success());
}

TEST_F(ChannelRequestsTest, AChannelWithoutLocationsFinishesAtOnceWithoutSuccess) {
    // With no location there are no contexts, so nothing is sent and nothing fails. The caller
    // must test success() to notice, since error() stays false.
    auto update = std::make_shared<NetworkChannelAdminUpdate>(client_, channelAt({}), "channel_kick", "eve");
    ASSERT_TRUE(runToCompletion(update));
    EXPECT_TRUE(update->finished());
    EXPECT_FALSE(update->success());
    EXPECT_FALSE(update->error());
}

// --- Users ---

TEST_F(ChannelRequestsTest, UsersOverSeveralPacketsCompleteWhenTheElementsReachTheAnnouncedCount) {
    auto at = location();
    // The announced total is 5 online + 1 readonly = 6. The packets bring 2 + 1, then 2, then 1
    // elements, which makes 6 with the last one. The subscriber without a name counts towards this
    // although it is left out of the list; otherwise the sum would stop at 5 and the request would
    // wait for more.
    at->setUsersAnswer({
        {{"users_online", 5}, {"users_readonly", 1}, {"listhash", "h1"},
         {"subscribers", {{{"n", "ann"}, {"r", 1}}, {{"r", 0}}}}, {"subscribers_readonly", {"rex"}}},
        {{"subscribers", {{{"n", "bea"}, {"u", 2}}, {{"n", "cid"}}}}},
        {{"subscribers", {{{"n", "dan"}, {"r", 2}}}}, {"listhash", "h2"}},
    });
    auto channel = channelAt({at}, 20);  // the location's UDP and TCP twins both answer
    auto users = std::make_shared<NetworkChannelUsersGet>(client_, channel);
    ASSERT_TRUE(runToCompletion(users));
    EXPECT_TRUE(users->success());
    EXPECT_FALSE(users->error());
    // Two contexts are answered, yet each name appears once, so the answers of separate contexts
    // must not be merged into one list.
    EXPECT_EQ(names(users->usersList()), (std::vector<std::string>{"ann", "bea", "cid", "dan"}));
    EXPECT_EQ(users->usersList()[0]->role(), 1);
    EXPECT_EQ(names(users->usersReadonly()), std::vector<std::string>{"rex"});
    // The listhash of a later packet replaces the earlier one.
    EXPECT_EQ(users->serverListHash(), "h2");
    EXPECT_EQ(channel->totalCount(), 6);
}

TEST_F(ChannelRequestsTest, ALocationsTcpTwinGoesOutOverUdpTooAndThroughThePipe) {
    // Unanswered, so that no reply ends the request before every packet is out.
    auto at = location(Behaviour::ConfirmOnly);
    auto users = std::make_shared<NetworkChannelUsersGet>(client_, channelAt({at}, 20));
    auto completed = start(users);
    // One address of rank 20 gives three packets: the UDP address itself, its TCP twin sent over
    // UDP, and the twin again through the pipe. The last of these is the one counted as routed
    // below.
    ASSERT_TRUE(at->waitForRequests(3));
    ASSERT_TRUE(test::eventually([&] { return testing::everyContextReadingOrDone(*users); }));
    size_t routed = 0;
    for (const auto& request : at->requests()) {
        EXPECT_EQ(request.body, json::parse(R"({"command":"get_subscribers_ex"})")) << request.routed;
        routed += request.routed;
    }
    EXPECT_EQ(routed, 1u);
    advance(17);
    ASSERT_TRUE(completes(completed));
}

TEST_F(ChannelRequestsTest, UsersCompleteOnTheLocationsOwnAnnouncement) {
    // Completion needs at least the announced number, not exactly that number: the second row
    // lists 2 users where 1 was announced.
    struct Case {
        const char* name;
        int knownOnline;
        std::vector<json> packets;
        std::vector<std::string> expected;
    } cases[] = {
        {"no announcement, nobody listed", 5, {{{"subscribers", json::array()}}}, {}},
        {"more listed than announced", 0, {{{"users_online", 1}, {"subscribers", {{{"n", "ann"}}, {{"n", "bea"}}}}}},
         {"ann", "bea"}},
        {"announced three", 0, {{{"users_online", 3}, {"subscribers", {{{"n", "a"}}, {{"n", "b"}}, {{"n", "c"}}}}}},
         {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        auto at = location();
        at->setUsersAnswer(c.packets);
        auto channel = channelAt({at});
        // The first row would hang if the request waited for this stored count. Its answer
        // announces nothing and lists nobody, and must complete even with 5 known to be online.
        channel->setOnlineCount(c.knownOnline);
        auto users = std::make_shared<NetworkChannelUsersGet>(client_, channel);
        ASSERT_TRUE(runToCompletion(users)) << c.name;
        EXPECT_TRUE(users->success()) << c.name;
        EXPECT_EQ(names(users->usersList()), c.expected) << c.name;
    }
}

TEST_F(ChannelRequestsTest, AConversationsUsersCompleteOnlyWithItsOfflineMembers) {
    auto at = location();
    // Awaited are 1 online + 2 offline = 3 members. The first packet brings ann and bea, which is
    // 2, so the request must go on until cid arrives. Counting online users alone would end it one
    // packet early.
    at->setUsersAnswer({
        {{"users_online", 1}, {"users_offline", 2}, {"subscribers", {{{"n", "ann"}}}}, {"subscribers_offline", {"bea"}}},
        {{"subscribers_offline", {"cid"}}},
    });
    auto conversation = placed(Conversation::initWithId("c##7", "chat", std::nullopt, 3, "ann", 0), {at});
    conversation->setTotalCount(9);
    auto users = std::make_shared<NetworkChannelUsersGet>(client_, conversation);
    ASSERT_TRUE(runToCompletion(users));
    EXPECT_TRUE(users->success());
    EXPECT_EQ(names(users->usersOffline()), (std::vector<std::string>{"bea", "cid"}));
    EXPECT_TRUE(users->usersOffline()[0]->offline());
    // A conversation keeps the total it had; a channel's total is set by the request, as the test
    // with several packets shows.
    EXPECT_EQ(conversation->totalCount(), 9);
}

TEST_F(ChannelRequestsTest, TheFirstCompleteLocationEndsTheUsersRequest) {
    // The silent location comes first and the clock is not moved, so the request can end only
    // through the second location's complete answer. A moderation command, by contrast, waits for
    // its silent location too.
    auto silent = location(Behaviour::ConfirmOnly);
    auto good = location();
    good->setUsersAnswer({{{"users_online", 1}, {"subscribers", {{{"n", "ann"}}}}}});
    auto users = std::make_shared<NetworkChannelUsersGet>(client_, channelAt({silent, good}));
    ASSERT_TRUE(runToCompletion(users));
    EXPECT_TRUE(users->success());
    EXPECT_EQ(names(users->usersList()), std::vector<std::string>{"ann"});
}

TEST_F(ChannelRequestsTest, AnIncompleteOrRefusedUsersAnswerEndsWithoutSuccess) {
    auto refusing = location();
    refusing->setUsersAnswer({{{"error", "not allowed"}}});
    auto refused = std::make_shared<NetworkChannelUsersGet>(client_, channelAt({refusing}));
    ASSERT_TRUE(runToCompletion(refused));
    EXPECT_FALSE(refused->success());
    EXPECT_EQ(refused->errorString(), "not allowed");

    auto partial = location();
    // One of three announced users arrives, so the context goes on waiting for a packet that does
    // not come.
    partial->setUsersAnswer({{{"users_online", 3}, {"subscribers", {{{"n", "ann"}}}}}});
    auto incomplete = std::make_shared<NetworkChannelUsersGet>(client_, channelAt({partial}));
    auto completed = start(incomplete);
    ASSERT_TRUE(partial->waitForRequests(1));
    ASSERT_TRUE(test::eventually([&] { return testing::everyContextReadingOrDone(*incomplete); }));
    advance(17);
    ASSERT_TRUE(completes(completed));
    EXPECT_FALSE(incomplete->success());
    EXPECT_TRUE(incomplete->error());
    EXPECT_EQ(incomplete->errorString(), "read error");
    // Names from an incomplete answer are not handed out, so a caller does not take ann for the
    // whole list.
    EXPECT_TRUE(incomplete->usersList().empty());
}

}  // namespace
}  // namespace tovik
