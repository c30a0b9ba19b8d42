// A channel's and a conversation's status updates as the supernode signs them:
// connection, key, counts and options, the online-user patch and its hash, the
// conversation's picture, and the enterprise edition's reconnect.
#include "PushedUpdatesFixture.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Conversation.h"
#include "foundation/Version.h"
#include "hub/events/ContactEvents.h"
#include "kit/log/Log.h"
#include "requests/CachedCommandList.h"

namespace tovik::test {
namespace {

// Delivers channel and conversation status updates to a hub and checks what they leave on the
// listed contact. Each test builds a body with Pushes::channelStatus, delivers it with
// fromSupernode, or with forged or push where the signer matters, then reads the contact's fields
// and the number of events seen so far. The fixtures list their contact after the base class's
// SetUp, so that an update can find it by name or id. The expected hashes of the online-list test
// come from Channel itself, through usersNamed and hashOf.
std::vector<std::shared_ptr<ChannelUser>> usersNamed(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<ChannelUser>> users;
    for (const auto& name : names) users.push_back(ChannelUser::initWithName(name));
    return users;
}

// The hash the server sends for a list of exactly these users.
std::string hashOf(const std::vector<std::string>& names) {
    // A throwaway channel computes the hash, so the test compares two results of the same
    // algorithm and pins no hash format. The users sit in a named local because the setter takes a
    // pointer to the vector.
    const auto model = Channel::initWithName("model");
    const auto users = usersNamed(names);
    model->setOnlineUserList(&users);
    return model->onlineUsersHash();
}

// The starting counts (4 readonly, 9 votes, a jpeg picture) differ from what the updates carry, so
// a field that was kept can be told from one that was overwritten.
class ChannelPresence : public PushedUpdatesTest {
protected:
    void SetUp() override {
        PushedUpdatesTest::SetUp();
        club_->setPublicKey(clubPair_->getKeyPublic());
        club_->setImageMessageType("jpeg");
        club_->setReadonlyCount(4);
        club_->setVotesLeft(9);
        list_->add(club_);
    }
    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
    // The channel's own key. It signs what the channel itself sends, such as the vote packet held
    // below; status updates are signed by the supernode instead.
    const std::shared_ptr<RsaKeyPairImpl> clubPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

// Every case sends status online with a count of 5 and varies only the extra fields.
TEST_F(ChannelPresence, TheUpdateSetsOrKeepsEachField) {
    struct Case {
        const char* what;
        const char* status;
        json more;
        int expectedStatus, online, readonly, votes, roles;
        std::string image;
        bool keyKept;
    };
    // Absent and wrongly typed are different things for img: without it the picture type becomes
    // empty, while the number 3 leaves jpeg in place. For the counts, -1 keeps 4 and 9, but votes
    // 0 is a real value and replaces 9. A null key keeps the old one, whereas junk drops the key
    // and turns the online update with 5 users into status 0 with 0 users.
    const std::vector<Case> cases = {
        {"connected", "online", {{"img", "png"}, {"users_readonly", 2}, {"votes", 0}, {"role", 2}},
         1, 5, 2, 0, 2, "png", true},
        {"negatives keep, img absent clears", "online", {{"users_readonly", -1}, {"votes", -1}, {"role", -1}},
         1, 5, 4, 9, 0, "", true},
        {"img of another type keeps", "online", {{"img", 3}}, 1, 5, 4, 9, 0, "jpeg", true},
        {"a null key keeps it", "online", {{"public_key", nullptr}, {"img", "jpeg"}}, 1, 5, 4, 9, 0, "jpeg", true},
        {"an unreadable key is a disconnect", "online", {{"public_key", "junk"}, {"img", "jpeg"}},
         0, 0, 4, 9, 0, "jpeg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one channel, so each round restores the full starting state. Without
        // this, a kept value could be left over from the case before, and the online status would
        // not prove that this update set it.
        club_->setPublicKey(clubPair_->getKeyPublic());
        club_->setStatus(ContactStatusOffline);
        club_->setImageMessageType("jpeg");
        club_->setReadonlyCount(4);
        club_->setVotesLeft(9);
        club_->setRoles(0);
        fromSupernode(Pushes::channelStatus("club", c.status, 5, c.more));
        EXPECT_EQ(club_->status(), c.expectedStatus);
        EXPECT_EQ(club_->onlineCount(), c.online);
        EXPECT_EQ(club_->readonlyCount(), c.readonly);
        EXPECT_EQ(club_->votesLeft(), c.votes);
        EXPECT_EQ(club_->myRoles(), c.roles);
        EXPECT_EQ(club_->imageMessageType(), c.image);
        // Only the presence of a key is compared, not which key it is.
        EXPECT_EQ(club_->publicKey() != nullptr, c.keyKept);
    }
}

TEST_F(ChannelPresence, OnlyTheSupernodesSignatureMakesItAChannelUpdate) {
    forged(Pushes::channelStatus("club", "online", 3));
    EXPECT_EQ(club_->status(), ContactStatusOffline);
    // Signed by a user, the update is about that user, never a channel.
    auto mallory = User::initWithName("club");
    mallory->setPublicKey(otherPair_->getKeyPublic());
    list_->add(mallory);
    // The listed user has the channel's name and the key of otherPair_, so the signature alone
    // decides which of the two contacts the update reaches. The user goes online and the channel
    // stays offline.
    push(otherPair_.get(), "club", Pushes::channelStatus("club", "online", 3));
    EXPECT_EQ(club_->status(), ContactStatusOffline);
    EXPECT_EQ(mallory->status(), ContactStatusOnline);
}

// The first half runs on the protocol version the fixture leaves in force; the second repeats the
// same update to the same disabled channel on version 2.
TEST_F(ChannelPresence, AChannelSwitchedOffStaysAsItIsOnTheClassicRoad) {
    club_->setIsEnabled(false);
    fromSupernode(Pushes::channelStatus("club", "online", 3));
    EXPECT_EQ(club_->status(), ContactStatusOffline);
    EXPECT_EQ(club_->onlineCount(), 0);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 0u);

    // From here only the version differs, so the change to online and the first contacts event are
    // due to the road alone. The event count is cumulative: 0 before, 1 after.
    LoginServerConnector::setServerProtocolVersion(2);
    fromSupernode(Pushes::channelStatus("club", "online", 3));
    EXPECT_EQ(club_->status(), ContactStatusOnline);
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 1u);
}

TEST_F(ChannelPresence, GoingOfflineRefusesTheHeldCommandsAndHandsTheErrorOn) {
    fromSupernode(Pushes::channelStatus("club", "online", 3));
    const auto vote = Pushes::vote({{"vid", "v1"}});
    // The held vote is a genuine packet signed with the channel's key, kept with its parsed form
    // and its body. The channel was brought online first, so that the next update is a real change
    // to offline.
    hub_->cachedCommandList()->hold(club_, nullptr, parse(Pushes::packet(clubPair_.get(), "club", vote)), vote);
    fromSupernode(Pushes::channelStatus("club", "offline", 0, {{"error", "channel_closed"}}));
    EXPECT_EQ(hub_->cachedCommandList()->size(), 0u);
    EXPECT_EQ(club_->status(), ContactStatusOffline);
    // The error goes on with the status the channel had: a closed channel is
    // switched off and shown closed.
    EXPECT_TRUE(club_->isClosed());
    EXPECT_FALSE(club_->isEnabled());
}

// Both roads go through the same online and offline updates, and only the classic one may move on
// to connecting.
TEST_F(ChannelPresence, TheEnterpriseEditionReconnectsFiveSecondsAfterAnUnexpectedDisconnect) {
    // The edition flag is global to the process, so it has to be put back at the end of the test.
    // The EXPECT checks in between do not return on failure, which lets that last line run; an
    // ASSERT here could skip it.
    Version::setMesh(true);
    struct Case {
        const char* what;
        int protocol;
        bool reconnects;
    };
    for (const auto& c : {Case{"classic road", 1, true}, Case{"supernode road", 2, false}}) {
        SCOPED_TRACE(c.what);
        LoginServerConnector::setServerProtocolVersion(c.protocol);
        // Each round starts by going online, because the second one inherits the connecting state
        // that the first one ended in.
        fromSupernode(Pushes::channelStatus("club", "online", 3));
        fromSupernode(Pushes::channelStatus("club", "offline", 0));
        // The two steps bracket the delay: at 4.9 seconds nothing may have happened yet, and at
        // 5.1 the reconnect is due.
        advance(4.9);
        EXPECT_EQ(club_->status(), ContactStatusOffline);
        advance(0.2);
        if (c.reconnects) {
            EXPECT_TRUE(eventually([&] { return club_->status() == ContactStatusConnecting; }));
        } else {
            EXPECT_EQ(club_->status(), ContactStatusOffline);
        }
    }
    // Its settings come with the status.
    fromSupernode(Pushes::channelStatus("club", "online", 3, {{"client_settings", {{"listen_only", true}}}}));
    // The settings object names listen_only alone, so the other option must still read false.
    EXPECT_TRUE(club_->getOptionListenOnly());
    EXPECT_FALSE(club_->getOptionNoDisconnect());
    Version::setMesh(false);
}

TEST_F(ChannelPresence, TheOnlineListIsPatchedAndMarkedByTheHash) {
    struct Case {
        const char* what;
        bool validBefore;
        json more;
        std::vector<std::string> users;
        bool validAfter, usersChanged;
    };
    // Worked through for the first case: amy and bea, less amy, plus cid and dan, gives bea, cid,
    // dan, whose hash matches. A connected entry may be a bare name or an object with n and r.
    // With hash 0000 the patch still stays in place and only the valid mark is lost. Without a
    // hash, or on a list already marked wrong, the patch is not applied at all, even where the
    // hash would have matched the result.
    const std::vector<Case> cases = {
        {"patched to match", true,
         {{"disconnected", {"amy"}}, {"connected", {{{"n", "cid"}, {"r", 0}}, "dan"}},
          {"listhash", hashOf({"bea", "cid", "dan"})}},
         {"bea", "cid", "dan"}, true, true},
        {"patched but out of step", true, {{"connected", {"dan"}}, {"listhash", "0000"}},
         {"amy", "bea", "dan"}, false, true},
        {"no hash: left alone", true, {{"connected", {"dan"}}}, {"amy", "bea"}, true, false},
        {"a wrong list is not patched", false, {{"connected", {"dan"}}, {"listhash", hashOf({"amy", "bea", "dan"})}},
         {"amy", "bea"}, false, false},
        {"nothing changed, same hash", true, {{"listhash", hashOf({"amy", "bea"})}}, {"amy", "bea"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = usersNamed({"amy", "bea"});
        club_->setOnlineUserList(&before);
        club_->setConnectedListValid(c.validBefore);
        // The log keeps growing over the cases, so each round counts only the events added since
        // this point.
        const size_t changedBefore = count(EVENT_CHANNEL_USERS_CHANGED);
        fromSupernode(Pushes::channelStatus("club", "online", 3, c.more));
        std::vector<std::string> names;
        for (const auto& user : club_->onlineUsers()->getArray()) names.push_back(user->name());
        // Vectors are compared, so the order counts too: those who stayed come first, then the new
        // ones as they were sent.
        EXPECT_EQ(names, c.users);
        EXPECT_EQ(club_->connectedListValid(), c.validAfter);
        EXPECT_EQ(count(EVENT_CHANNEL_USERS_CHANGED) - changedBefore, c.usersChanged ? 1u : 0u);
    }
}

class ConversationPresence : public PushedUpdatesTest {
protected:
    void SetUp() override {
        PushedUpdatesTest::SetUp();
        list_->addConversation(talk_, 0);
    }
    // Updates address the conversation by this id, not by its title Walkers.
    std::shared_ptr<Conversation> talk_ =
        Conversation::initWithId("c##42", "Walkers", Conversation::Names{"bob", "carl"}, 2, "bob", 1);
};

// A new name is taken only together with participants. The first update has both and renames
// Walkers to Hikers; the second has no participants, so Other is ignored while its subscribers
// still replace the old ones.
TEST_F(ConversationPresence, NameAndMembersAreKeptAndNewSubscribersRebuildThePicture) {
    fromSupernode(Pushes::channelStatus(
        "c##42", "online", 2,
        {{"conversation_name", "Hikers"}, {"participants", {"bob", "dora"}}, {"users_count", 3},
         {"subscribers", {"bob", "dora"}}}));
    EXPECT_EQ(talk_->conversationName(), "Hikers");
    EXPECT_EQ(talk_->participants(), (Conversation::Names{"bob", "dora"}));
    EXPECT_EQ(talk_->arraySubscribers(), (Conversation::Names{"bob", "dora"}));

    // Without participants the name stays; new subscribers give a new picture.
    fromSupernode(Pushes::channelStatus("c##42", "online", 2,
                                        {{"conversation_name", "Other"}, {"subscribers", {"bob", "eve"}}}));
    EXPECT_EQ(talk_->conversationName(), "Hikers");
    EXPECT_EQ(talk_->arraySubscribers(), (Conversation::Names{"bob", "eve"}));
}

// An online status must not bring back a conversation marked as removed: it ends up disabled, and
// no contacts event tells the interface about it.
TEST_F(ConversationPresence, AConversationLeftIsLeftAgainWithoutANotice) {
    talk_->setRemoved(true);
    fromSupernode(Pushes::channelStatus("c##42", "online", 2));
    EXPECT_FALSE(talk_->isEnabled());
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), 0u);
}

}  // namespace
}  // namespace tovik::test
