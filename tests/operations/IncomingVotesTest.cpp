// Pushed vote counts and votes left: applied on the supernode's or the channel's
// signature, held for 5 s while the channel's key is unknown, dropped otherwise.
#include "PushedUpdatesFixture.h"

#include "contacts/Channel.h"
#include "history/VoteList.h"
#include "hub/events/ChannelEvents.h"
#include "requests/CachedCommandList.h"

namespace tovik::test {
namespace {

// The list and the vote list belong to the hub of the base class; this class adds one listed
// channel, "club", and one entry, "v1", that a pushed vote can change. Tests compare the delivered
// vote events with the state in the hub, so a push that changed one without the other shows up.
class IncomingVotes : public PushedUpdatesTest {
protected:
    void SetUp() override {
        // The base goes first: it assigns list_ and hub_, which the next two lines dereference.
        PushedUpdatesTest::SetUp();
        list_->add(club_);
        hub_->getVoteList()->insert(VoteListEntry::initWithVid("v1", 1, 1));
    }
    std::vector<std::shared_ptr<const VoteEvent>> votes() const { return eventsOf<VoteEvent>(); }
    void fromClub(const json& body) { push(clubPair_.get(), "club", body); }

    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
    // The channel object starts without this pair's public half. A test either sets it on club_ or
    // lets a channel status bring it.
    const std::shared_ptr<RsaKeyPairImpl> clubPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

// The rows share one hub and one entry, so counts carry over: the supernode's row leaves 5 likes,
// the channel's row 6, and the refused rows with 7, 8 and 9 must leave it at 6. Moving a row
// changes the numbers expected after it.
TEST_F(IncomingVotes, CountsChangeOnlyOnTheSupernodesOrTheChannelsSignature) {
    struct Case {
        const char* what;
        bool clubKeyKnown;
        const RsaKeyPairImpl* signer;
        const char* sender;
        json body;
        bool applied;
        // The likes are checked in each row, the time only where the vote applies; the 0 in
        // refused rows is not compared. -1 is the time of an event whose push had no "ts".
        int likes, time;
    };
    const std::vector<Case> cases = {
        {"the supernode, no channel key needed", false, supernodePair_.get(), kSupernodeName,
         {{"channel", "club"}, {"vid", "v1"}, {"like", 5}, {"unlike", 2}, {"ts", 90}}, true, 5, 90},
        {"the channel with its key", true, clubPair_.get(), "club", {{"vid", "v1"}, {"like", 6}}, true, 6, -1},
        {"another key under the channel's name", true, otherPair_.get(), "club", {{"vid", "v1"}, {"like", 7}}, false,
         6, 0},
        {"a forged supernode", true, otherPair_.get(), kSupernodeName, {{"channel", "club"}, {"vid", "v1"}, {"like", 8}},
         false, 6, 0},
        {"a channel not listed", true, supernodePair_.get(), kSupernodeName,
         {{"channel", "other"}, {"vid", "v1"}, {"like", 9}}, false, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, null included, so that no row depends on the key a former one
        // left.
        club_->setPublicKey(c.clubKeyKnown ? clubPair_->getKeyPublic() : nullptr);
        const size_t before = votes().size();
        push(c.signer, c.sender, Pushes::vote(c.body));
        EXPECT_EQ(votes().size() - before, c.applied ? 1u : 0u);
        EXPECT_EQ(hub_->getVoteList()->get("v1")->likeCount(), c.likes);
        if (c.applied) {
            EXPECT_EQ(votes().back()->milliSecondsTs(), c.time);
            EXPECT_EQ(votes().back()->contact(), club_);
        }
        // Nothing may be held here: the one row without the channel's key is signed by the
        // supernode, whose key is known.
        EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    }
    // A vid the list does not hold still reaches the screens.
    fromSupernode(Pushes::vote({{"channel", "club"}, {"vid", "v9"}, {"like", 1}}));
    EXPECT_EQ(votes().back()->vid(), "v9");
}

TEST_F(IncomingVotes, AVoteOfAChannelWithoutAKeyWaitsFiveSecondsForItsStatus) {
    fromClub(Pushes::vote({{"vid", "v1"}, {"like", 4}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 1u);
    EXPECT_TRUE(votes().empty());
    // Four of the five seconds pass, so the vote is still held when the status arrives.
    advance(4);
    fromSupernode(Pushes::channelStatus("club", "online", 2, {{"public_key", keyText(*clubPair_)}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    ASSERT_EQ(votes().size(), 1u);
    EXPECT_EQ(hub_->getVoteList()->get("v1")->likeCount(), 4);

    // Without a key in time the command goes, unanswered and unapplied.
    club_->setPublicKey(nullptr);
    fromClub(Pushes::updateVotes({{"votes", 3}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 1u);
    // Just past the limit of 5 s. The helper also drains the command thread and the client queue,
    // so the expiry has run before the checks.
    advance(5.1);
    EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    EXPECT_EQ(club_->votesLeft(), 0);
    EXPECT_EQ(votes().size(), 1u);
}

// The second row brings the count back from 3 to 0, so an 8 wrongly taken from either of the
// refused rows after it would be visible.
TEST_F(IncomingVotes, VotesLeftComeFromTheChannelItselfOnly) {
    club_->setPublicKey(clubPair_->getKeyPublic());
    struct Case {
        const char* what;
        const RsaKeyPairImpl* signer;
        const char* sender;
        json body;
        int votesLeft;
    };
    const std::vector<Case> cases = {
        {"the channel", clubPair_.get(), "club", {{"votes", 3}}, 3},
        {"no count", clubPair_.get(), "club", json::object(), 0},
        {"relayed by the supernode", supernodePair_.get(), kSupernodeName, {{"channel", "club"}, {"votes", 8}}, 0},
        {"another key", otherPair_.get(), "club", {{"votes", 8}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        push(c.signer, c.sender, Pushes::updateVotes(c.body));
        EXPECT_EQ(club_->votesLeft(), c.votesLeft);
    }
    // The two rows signed by the channel each gave an event, even the one without a count; the
    // refused ones gave none.
    ASSERT_EQ(votes().size(), 2u);
    EXPECT_EQ(votes().front()->votes(), 3);
}

// Both elements wait as entries of their own, hence 2 and not 1. If replaying an entry ran the
// whole bulk again, four events would arrive instead of two.
TEST_F(IncomingVotes, AHeldElementOfABulkCommandIsReplayedAlone) {
    fromClub(Pushes::bulk({Pushes::vote({{"vid", "v1"}, {"like", 2}}), Pushes::updateVotes({{"votes", 5}})}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 2u);
    fromSupernode(Pushes::channelStatus("club", "online", 2, {{"public_key", keyText(*clubPair_)}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    EXPECT_EQ(votes().size(), 2u);
    EXPECT_EQ(club_->votesLeft(), 5);
}

}  // namespace
}  // namespace tovik::test
