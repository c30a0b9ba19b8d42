// The supernode's edit commands as the hub applies them, and the invitation
// list edits of "edit_list".
#include "ListEditFixture.h"

#include "contacts/Channel.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/VoiceIntroEntry.h"
#include "hub/events/Event.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "support/EventTypes.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Passes JSON bodies straight to the hub's edit handlers and checks the contact list, its stored
// text and the events raised. apply() calls a handler through a member pointer with no connection
// or parser, then runs the main run loop until idle, so work posted there is finished before the
// checks and no polling is needed. The list starts with bob and time stamp 10, which shows whether
// an edit brought a new stamp in "clts" or left the old one.
class IncomingEdits : public SignedInHubTest {
protected:
    void SetUp() override {
        SignedInHubTest::SetUp();
        hub_->addListener(types_);
        list_->add(bob_);
        list_->setTimeStamp(10);
    }
    using Handler = void (TovikClient::*)(const std::shared_ptr<TovikConnection>&,
                                          const std::shared_ptr<ProtocolParser>&, const json&);
    void apply(Handler handler, const json& body) {
        (hub_.get()->*handler)(nullptr, nullptr, body);
        kit::RunLoop::main()->runUntilIdle();
    }
    bool sent(int type) const {
        const auto seen = types_->types.values();
        return std::find(seen.begin(), seen.end(), type) != seen.end();
    }

    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<EventTypes> types_ = std::make_shared<EventTypes>();
};

TEST_F(IncomingEdits, AnAddedUserNotListedYetJoinsUnauthorisedUnlessTheSupernodeSaysOtherwise) {
    struct Case {
        const char* what;
        json body;
        bool authorized;
    };
    // An explicit false in "awaiting_auth" is what authorises a user; the last row leaves the
    // field out and is treated like true.
    const std::vector<Case> cases = {
        {"awaiting", {{"name", "zed"}, {"awaiting_auth", true}, {"clts", 50}}, false},
        {"accepted", {{"name", "yan"}, {"awaiting_auth", false}, {"clts", 51}}, true},
        {"no word", {{"name", "xia"}, {"clts", 52}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is ignored beforehand to show that an add from the supernode also takes it off
        // the ignore list.
        list_->addIgnore(c.body["name"].get<std::string>());
        apply(&TovikClient::onAddContactSSA, c.body);
        const auto user = list_->getUser(c.body["name"].get<std::string>());
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->authorized(), c.authorized);
        EXPECT_FALSE(list_->isIgnored(c.body["name"].get<std::string>()));
        EXPECT_EQ(list_->getTimeStamp(), c.body["clts"].get<int>());
    }
    // Asked once after the loop, so it proves at least one such event, not one for each row.
    EXPECT_TRUE(sent(EVENT_CONTACT_ADDED));
    EXPECT_NE(storedList().find("xia"), std::string::npos);

    // "channel" decides the kind of contact, and the password hash is stored as received, without
    // hashing it again.
    apply(&TovikClient::onAddContactSSA, {{"name", "club"}, {"channel", true}, {"passwordOnlyHash", "0a1b"}});
    ASSERT_NE(list_->getChannel("club"), nullptr);
    EXPECT_EQ(list_->getChannel("club")->passwordOnlyHash(), "0a1b");
}

TEST_F(IncomingEdits, BlockAndUnblockSaveWithoutANewTimeStampAndUnblockAlwaysTellsTheScreens) {
    bob_->setPendingCommand(PendingCommand::initWithCommand("block_contact"));
    apply(&TovikClient::onBlockContactSSA, {{"name", "bob"}});
    // The supernode's own block edit settles the command that was waiting on bob.
    EXPECT_EQ(bob_->pendingCommand(), nullptr);
    EXPECT_EQ(list_->getTimeStamp(), 10);
    // Equal text means that the list was saved after the change, even though the stamp stayed at
    // 10.
    EXPECT_EQ(storedList(), list_->toJSON().dump());

    kit::log::Capture capture;
    // Without a name nothing can be unblocked, yet the event must still go out. No earlier step of
    // this test unblocks anyone, so it can be traced to this call.
    apply(&TovikClient::onUnBlockContactSSA, json::object());
    EXPECT_TRUE(capture.contains("[QC] onUnBlockContactSSA missing name!"));
    EXPECT_TRUE(sent(EVENT_USERS_UNBLOCKED));
}

TEST_F(IncomingEdits, MutedAndBlockedChannelListsTakeEitherSideAlone) {
    list_->addMutedUsers({"carl", "dora"});
    list_->addBlockedChannel("loud");
    list_->addBlockedChannel("spam");
    apply(&TovikClient::onEditMutedListSSA, {{"unmute", {"carl"}}, {"clts", 20}});
    // The 7 is not a name and is passed over, while "loud" is still removed. There is no "add"
    // side and no "clts", so the stamp stays at the 20 set by the mute edit.
    apply(&TovikClient::onEditListSSA, {{"name", "Blocked_Channels_List"}, {"rem", {"loud", 7}}});
    EXPECT_FALSE(list_->isUserMuted("carl"));
    EXPECT_TRUE(list_->isUserMuted("dora"));
    EXPECT_FALSE(list_->isChannelBlocked("loud"));
    EXPECT_TRUE(list_->isChannelBlocked("spam"));
    EXPECT_EQ(list_->getTimeStamp(), 20);
}

TEST_F(IncomingEdits, InvitationItemsAreCheckedOneByOneAndAddedOrRemoved) {
    kit::log::Capture capture;
    // Four items, two kept: "junk" is not an object and the empty code is rejected, neither
    // stopping those that follow. K1 does not say how many uses remain and gets 1; K2 keeps its 3.
    apply(&TovikClient::onEditListSSA,
          {{"name", "outgoing_contact_invite_list"},
           {"add", {"junk", {{"code", ""}}, {{"code", "K1"}, {"timestamp", 5}}, {{"code", "K2"}, {"remaining", 3}}}}});
    ASSERT_NE(list_->getOutgoingContactInvite("K1"), nullptr);
    EXPECT_EQ(list_->getOutgoingContactInvite("K1")->remaining(), 1);
    EXPECT_EQ(list_->getOutgoingContactInvite("K2")->remaining(), 3);
    EXPECT_EQ(list_->getOutgoingContactInviteCount(), 2);
    EXPECT_TRUE(capture.contains("[QC]addRemoveOutgoingContactInvites invalid data"));

    apply(&TovikClient::onEditListSSA,
          {{"name", "invite_list"}, {"add", {{{"channelname", "hikers"}, {"invitedby", "bob"}, {"ts", 12}}}}});
    const auto invites = list_->getIncomingChannelInvites();
    ASSERT_EQ(invites->size(), 1);
    EXPECT_EQ(invites->get(0)->timeStamp(), 12);
    // The removal gives channel name and inviter but no time stamp, so those two are enough to
    // find the invitation.
    apply(&TovikClient::onEditListSSA,
          {{"name", "invite_list"}, {"rem", {{{"channelname", "hikers"}, {"invitedby", "bob"}}}}});
    EXPECT_EQ(list_->getIncomingChannelInvites()->size(), 0);

    // An unknown list name is logged and otherwise passed over.
    apply(&TovikClient::onEditListSSA, {{"name", "no_such_list"}, {"add", json::array()}});
    EXPECT_TRUE(capture.contains("[QC]onEditListSSA unknown list"));
}

TEST_F(IncomingEdits, ARemovalTakesTheContactAndItsPendingDeleteAway) {
    // A separate user object of the same name, so the pending delete has to be matched by name and
    // not by pointer.
    list_->addPendingDelete(User::initWithName("bob"));
    apply(&TovikClient::onRemoveContactSSA, {{"name", "bob"}, {"clts", 30}});
    EXPECT_EQ(list_->getUser("bob"), nullptr);
    // Null means that no delete for bob was still waiting.
    EXPECT_EQ(list_->removePendingDelete(User::initWithName("bob")), nullptr);
    EXPECT_EQ(list_->getTimeStamp(), 30);

    // A removed channel's voice intro counts as never heard.
    auto club = Channel::initWithName("club");
    list_->add(club);
    Tovik::addVoiceIntroPlayed(VoiceIntroEntry::initWithName("club"));
    apply(&TovikClient::onRemoveContactSSA, {{"name", "club"}, {"channel", true}});
    EXPECT_EQ(list_->getChannel("club"), nullptr);
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("club"), nullptr);

    kit::log::Capture capture;
    // Renaming a contact that is not listed is reported in the log.
    apply(&TovikClient::onRenameContactSSA, {{"name", "ghost"}});
    EXPECT_TRUE(capture.contains("[QC] onRenameContactSSA contact ghost not in our list!"));
}

}  // namespace
}  // namespace tovik::test
