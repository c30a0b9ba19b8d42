// Votes against a channel location of the test network, and incoming channel
// invitations as the hub takes them in.
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "history/VoteList.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/runloop/RunLoop.h"
#include "hub/requests/PeerNetwork.h"
#include "wire/ProtocolParser.h"
#include "support/StoredAccount.h"
#include "testnet/ChannelLocation.h"
#include "testnet/SubscribeAnswerer.h"

#include "SupernodeRoadFixture.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Checks voting in a channel, receiving channel invitations and sending them. Votes go through the
// client to a test network location whose reply and signer each case chooses; incoming invitations
// are signed packets handed straight to the hub; outgoing ones are read back from the peer that
// received them. An EventLog added as a listener collects the events, and the tests run the main
// loop until idle before they read it. Key pairs decide the outcome in the first two parts, since
// a reply or an invitation counts only with the expected signature.
class ChannelVoteTest : public testing::PeerNetworkTest {
protected:
    // The channel is found again by name when the vote is sent, so it must be listed. The returned
    // pointer is the listed object itself, which lets the test read the votes left after the
    // reply.
    std::shared_ptr<Channel> listedChannel(const std::shared_ptr<testnet::ContactPeer>& at) {
        auto channel = Channel::initWithName("news");
        channel->setPublicKey(channelKeys_->getKeyPublic());
        channel->setLocations(locationsOf({at}, 10));
        client_->getContactList()->add(channel);
        return channel;
    }
    // The outcome of the one VoteEvent the hub sends.
    std::optional<bool> voteOutcome() {
        // The result has three states: true, false, or empty when no VoteEvent came in time. A
        // missing event therefore differs from a failed vote and fails the comparison even where
        // false is expected. The main loop is run on each poll.
        std::optional<bool> outcome;
        eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            for (const auto& event : events_->events.values())
                if (const auto* vote = dynamic_cast<const VoteEvent*>(event.get())) outcome = vote->voteStatusSuccess();
            return outcome.has_value();
        });
        return outcome;
    }

    std::shared_ptr<RsaKeyPairImpl> channelKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

// The forged case sends the same reply as the first and changes only the signer, so its failure
// can only come from the signature.
TEST_F(ChannelVoteTest, OnlyAReplySignedByTheChannelCountsAndSetsTheVotesLeftAndTheVotedMessage) {
    // The key is registered under the channel's name once, for all cases; it stays the genuine key
    // in the forged case as well.
    signers_->add("news", ContactTypeChannel, channelKeys_->getKeyPublic());
    const auto forger = std::make_shared<RsaKeyPairImpl>(1024);
    const auto history = std::make_shared<History>();
    client_->setHistory(history);
    struct Case {
        const char* what;
        std::shared_ptr<RsaKeyPairImpl> signer;
        json reply;
        bool success;
        int32_t time;
    };
    // The two replies differ only in ts. With it the message's vote time becomes 1700000000,
    // without it -1; a refused reply leaves the time at 0.
    const json counted = {{"like", 7}, {"unlike", 2}, {"ts", 1700000000}, {"votes", 4}};
    const json undated = {{"like", 7}, {"unlike", 2}, {"votes", 4}};
    for (const auto& c : {Case{"signed by the channel", channelKeys_, counted, true, 1700000000},
                          Case{"without a time", channelKeys_, undated, true, -1},
                          Case{"forged", forger, counted, false, 0}}) {
        SCOPED_TRACE(c.what);
        // Removes the channel of the previous round by means of a new object with the same name.
        // In the first round there is nothing to remove.
        client_->getContactList()->remove(Channel::initWithName("news"));
        // A fresh log for each case, since voteOutcome looks through all collected events and
        // would otherwise find the outcome of an earlier vote.
        events_ = std::make_shared<EventLog>();
        client_->addListener(events_);
        // The message needs the same vid as the vote, v-17, because the reply's counts are written
        // to the history item it belongs to. It is replaced in each round so that likes, time and
        // state start untouched.
        auto message = std::make_shared<HistoryItemAudioIn>();
        message->setTimestamp(1);
        message->setVid(std::string("v-17"));
        history->items().reset();
        history->items().insertSorted(message, HistoryItem::getCompareBlockTime());
        auto at = add<testnet::ChannelLocation>("news", channelKeys_);
        at->setVoteReply(c.reply);
        // The location keeps the channel's own keys; only the signature on its vote replies
        // varies.
        at->signVotesAs("news", c.signer);
        const auto channel = listedChannel(at);
        channel->setVotesLeft(9);
        client_->doChannelVote("news", "v-17", "like");
        EXPECT_EQ(voteOutcome(), c.success);
        // A counted vote takes the channel's figure from the reply, 9 to 4, rather than
        // subtracting one.
        EXPECT_EQ(channel->votesLeft(), c.success ? 4 : 9);
        EXPECT_EQ(message->voteLikes(), c.success ? 7 : 0);
        EXPECT_EQ(message->voteUnlikes(), c.success ? 2 : 0);
        EXPECT_EQ(message->lastVoteUpdate(), c.time);
        EXPECT_EQ(message->voteState(), c.success ? VoteListEntry::VoteLike : VoteListEntry::VoteNone);
    }
}

TEST_F(ChannelVoteTest, AVoteInAnUnlistedChannelSendsNothing) {
    client_->addListener(events_);
    client_->doChannelVote("elsewhere", "v-1", "like");
    kit::RunLoop::main()->runUntilIdle();
    // The whole log must be empty, so not even a VoteEvent for a failed vote is sent. Running the
    // loop first gives a queued event the chance to show up.
    EXPECT_TRUE(events_->events.values().empty());
}

class IncomingInvitations : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock the repeat window passes only when a test moves the time, however
        // slowly the test runs.
        kit::Clock::useManualTime(1e9);
        // The account is made active before the client is created.
        activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub_ = std::make_shared<TovikClient>();
        hub_->setUsername("ann");
        hub_->addListener(events_);
        list_ = hub_->getContactList();
        // Ann, the hub's own user, is listed with a valid key as well. An invitation signed by her
        // can then be refused only for coming from ourself, not for an unknown sender or a bad
        // signature.
        for (const auto& [name, pair] : {std::pair{"bob", bobPair_}, std::pair{"ann", annPair_}}) {
            auto user = User::initWithName(std::string(name));
            user->setPublicKey(pair->getKeyPublic());
            list_->add(user);
        }
        club_->setPasswordOnlyHash("old");
        list_->add(club_);
    }
    // The body is given twice, inside the signed packet and as parsed JSON, and both must agree as
    // they do here. Running the loop at the end delivers the events before the caller counts them.
    void invite(const std::string& sender, const RsaKeyPairImpl* signer, const json& body) {
        const auto packet = testnet::SubscribeAnswerer::signedPacket(signer, sender, "cid-1", "rid-1", body.dump());
        auto parser = std::make_shared<ProtocolParser>();
        parser->write(packet, 0, static_cast<int64_t>(packet.size()));
        hub_->onChannelInvite(nullptr, parser, body);
        kit::RunLoop::main()->runUntilIdle();
    }
    size_t inviteEvents() const {
        const auto types = events_->types();
        return static_cast<size_t>(std::count(types.begin(), types.end(), EVENT_CHANNEL_USER_INVITE));
    }

    const std::shared_ptr<RsaKeyPairImpl> bobPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    const std::shared_ptr<RsaKeyPairImpl> annPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    // No listed user has this key. It serves both as the wrong signature under bob's name and as
    // the right one of carl, who is not a contact.
    const std::shared_ptr<RsaKeyPairImpl> carlPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<ContactList> list_;
    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
    std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

TEST_F(IncomingInvitations, OnlyASignedInvitationFromAnotherListedUserIsKeptAndOnlyOnce) {
    struct Case {
        const char* what;
        std::string sender;
        const RsaKeyPairImpl* signer;
        std::string channel;
        size_t invitations, events;
    };
    // The counts are running totals and the order matters. The three refused invitations to hikers
    // must leave no trace, or bob's genuine one would look like a repeat. That one raises both
    // totals to 1, its repeat with the clock unmoved leaves them there, and divers makes it 2, so
    // a repeat is judged by channel and not by sender alone.
    const std::vector<Case> cases = {
        {"badly signed", "bob", carlPair_.get(), "hikers", 0, 0},
        {"not a contact", "carl", carlPair_.get(), "hikers", 0, 0},
        {"from ourself", "ann", annPair_.get(), "hikers", 0, 0},
        {"from a contact", "bob", bobPair_.get(), "hikers", 1, 1},
        {"the same again within 10 s", "bob", bobPair_.get(), "hikers", 1, 1},
        {"another channel", "bob", bobPair_.get(), "divers", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        invite(c.sender, c.signer, {{"command", "channel_invite"}, {"name", c.channel}, {"ph", "h1"}});
        EXPECT_EQ(static_cast<size_t>(list_->getIncomingChannelInvites()->size()), c.invitations);
        EXPECT_EQ(hub_->channelInviteCount(), static_cast<int64_t>(c.invitations)) << "the badges' count";
        EXPECT_EQ(inviteEvents(), c.events);
    }
}

// The channel is already listed, so an invitation may only update its password: no event is sent
// and nothing is added to the pending invitations.
TEST_F(IncomingInvitations, AListedChannelTakesANewPasswordButAnInvitationWithoutOneKeepsIt) {
    struct Case {
        const char* what;
        json ph;
        std::string onlyHash;
    };
    // The rounds build on each other. The hash must still be old after the first two, and only the
    // third replaces it.
    const std::vector<Case> cases = {
        {"no hash", nullptr, "old"},
        {"the same hash", "old", "old"},
        {"a new hash", "new", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json body = {{"command", "channel_invite"}, {"name", "club"}};
        if (!c.ph.is_null()) body["ph"] = c.ph;
        kit::Clock::advance(11);  // past the repeat window
        invite("bob", bobPair_.get(), body);
        EXPECT_EQ(club_->passwordOnlyHash(), c.onlyHash);
        EXPECT_EQ(inviteEvents(), 0u);
        EXPECT_EQ(list_->getIncomingChannelInvites()->size(), 0);
    }
    // The full hash is renewed along with the password-only one. It is the MD5 of that hash
    // followed by the user name in capitals, so new and ann give newANN.
    EXPECT_EQ(club_->passwordHash(), StringHelper::md5hex("newANN"));
}

}  // namespace
}  // namespace tovik::test

namespace tovik::test {
namespace {

class ChannelInviting : public testing::PeerNetworkTest {};

// Only bob is listed and online, so he alone can be reached; ghost is a name the list does not
// know.
TEST_F(ChannelInviting, EachListedOnlineUserGetsTheInvitationWithTheHashOfAProtectedChannel) {
    auto peer = add<testnet::ContactPeer>("bob");
    auto bob = userAt({peer});
    bob->setPublicKey(peer->publicKey());
    bob->setStatus(1);
    client_->getContactList()->add(bob);
    auto news = Channel::initWithName("news");
    // The two hashes differ on purpose: the request must carry the password-only hash 0a1b and not
    // the other one.
    news->setPasswordOnlyHash("0a1b");
    news->setPasswordHash("hash");
    client_->getContactList()->add(news);
    auto events = std::make_shared<EventLog>();
    client_->addListener(events);

    client_->doInviteUsersToChannel("news", {"bob", "ghost"});
    // An ASSERT, because the next line takes the first request, which must not be done on an empty
    // list.
    ASSERT_TRUE(peer->waitForRequests(1));
    EXPECT_EQ(peer->requests().front().body, json({{"command", "channel_invite"}, {"name", "news"}, {"ph", "0a1b"}}));
    kit::RunLoop::main()->runUntilIdle();
    std::vector<double> values;
    for (const auto& event : events->events.values())
        if (const auto* tracker = dynamic_cast<const TrackerEvent*>(event.get())) values.push_back(tracker->value());
    EXPECT_EQ(values, (std::vector<double>{2, 2}));
}

}  // namespace
}  // namespace tovik::test
