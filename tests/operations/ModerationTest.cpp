// The moderation actions against a channel location of the test network: the
// command sent, the change mirrored in the channel, the outgoing history entry
// and the events; a refusal changes nothing.
#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/MutedUserEntry.h"
#include "history/History.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryRow.h"
#include "hub/events/ChannelEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "hub/requests/PeerNetwork.h"
#include "testnet/ChannelLocation.h"

#include "SupernodeRoadFixture.h"

#include <functional>

namespace tovik::test {
namespace {

using nlohmann::json;

// One moderation command with its expected traces. The body in "sent" is compared whole, so a
// field too many fails as well, and its "username" also supplies the name looked for in the log
// and in the history row. The duration is the one expected in that row: -1 for the block, 600 for
// the mute, 0 for the others.
struct ActionCase {
    const char* command;
    std::function<void(TovikClient&)> act;
    json sent;
    std::function<bool(const Channel&)> mirrored;
    int historyKind;
    double duration;
    int roleEvent;  // 0 for none
};

// GoogleTest finds this by argument-dependent lookup and prints the command in messages; without
// it the parameter would be shown as raw bytes.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.command; }

// Two users carry the table: "amy" starts blocked, muted and in each of the three roles, so a
// removal has something to take away, while "ben" starts with nothing, so an addition is visible.
// Each test gets a channel set up anew, so the actions do not affect one another.
class Moderation : public testing::PeerNetworkTest, public ::testing::WithParamInterface<ActionCase> {
protected:
    void SetUp() override {
        PeerNetworkTest::SetUp();
        client_->setHistory(history_);
        client_->addListener(events_);
        location_ = add<testnet::ChannelLocation>("news", channelKeys_);
        // This is the public half of the pair the location was made with; the two have to match
        // for the channel's answers to be accepted as its own.
        channel_->setPublicKey(channelKeys_->getKeyPublic());
        channel_->setLocations(locationsOf({location_}, 10));
        // What the removals take away.
        channel_->addBlockedUserEx(BlockedUserEntry::initWithUser("amy", "olga", 1));
        channel_->addMutedChannelUser("amy");
        channel_->addMutedUserEx(MutedUserEntry::initWithUser("amy", "olga", 1));
        channel_->addModerator("amy");
        channel_->addAdmin("amy");
        channel_->addTrusted("amy");
        // The actions name the channel by text and need it in the list; in an unlisted one they
        // send nothing, as the last test shows.
        client_->getContactList()->add(channel_);
    }
    // Runs until the channel's answer has been handled (its log line written).
    bool answered(const std::string& words, const kit::log::Capture& capture) {
        // The main loop is run inside each poll because the test thread is the one that has to run
        // it; waiting alone would leave queued work undelivered. The capture must exist before the
        // action starts, or an early line would be missed.
        return test::eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return capture.contains(words);
        });
    }
    // Looks at the items the history has queued for storing and keeps the channel actions among
    // them, so entries of another kind do not count.
    std::vector<std::shared_ptr<HistoryItemChannelAction>> entries() const {
        std::vector<std::shared_ptr<HistoryItemChannelAction>> actions;
        for (const auto& item : history_->storeItems().queue())
            if (auto action = std::dynamic_pointer_cast<HistoryItemChannelAction>(item)) actions.push_back(action);
        return actions;
    }

    std::shared_ptr<RsaKeyPairImpl> channelKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location_;
    std::shared_ptr<Channel> channel_ = Channel::initWithName("news");
    std::shared_ptr<History> history_ = std::make_shared<History>();
    std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

TEST_P(Moderation, AnAcceptedActionIsMirroredRecordedAndAnnounced) {
    const auto& c = GetParam();
    kit::log::Capture capture;
    c.act(*client_);
    // The name comes from the expected body, for example "success: ben" for channel_block.
    ASSERT_TRUE(answered("success: " + c.sent["username"].get<std::string>(), capture));
    // The channel's details are announced for each action and a role change adds its own event:
    // channel_mute waits for 1, add_moderator for 2.
    const size_t announcements = c.roleEvent ? 2 : 1;
    // A mute announces before it changes the lists and the history: all three are waited for.
    ASSERT_TRUE(test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        // At least, not exactly: a surplus event ends the wait here and is then caught by the
        // exact comparison of the types at the end.
        return events_->types().size() >= announcements && c.mirrored(*channel_) && !entries().empty();
    }));
    ASSERT_FALSE(location_->requests().empty());
    EXPECT_EQ(location_->requests().back().body, c.sent);
    EXPECT_TRUE(c.mirrored(*channel_));
    const auto recorded = entries();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]->type(), c.historyKind);
    EXPECT_EQ(recorded[0]->channelName(), "news");
    // 0 marks the entry as outgoing, an action of this account.
    EXPECT_EQ(recorded[0]->direction(), 0);
    // User and duration are checked on the database row, so a value lost on the way to storage
    // fails here.
    const auto row = recorded[0]->serializeDb();
    EXPECT_EQ(row.channelUser, c.sent["username"].get<std::string>());
    EXPECT_EQ(row.duration, c.duration);
    // The order counts too: the details come first, the role event after them.
    std::vector<int> expected = {EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED};
    if (c.roleEvent) expected.push_back(c.roleEvent);
    EXPECT_EQ(events_->types(), expected);
}

TEST_P(Moderation, ARefusalChangesNothing) {
    const auto& c = GetParam();
    // The refusal is tied to this command's name, so the row's own command has to reach the
    // location for the test to pass.
    location_->failModeration(c.command, "no permission");
    // Taken after SetUp, so amy is already in both lists: one blocked entry and one moderator are
    // to remain.
    const auto blockedBefore = channel_->getBlockedUsersEx().size();
    const auto moderatorsBefore = channel_->getModerators();
    kit::log::Capture capture;
    c.act(*client_);
    // Waiting for the failure line matters: without it, an unchanged channel could simply mean
    // that no answer had come yet.
    ASSERT_TRUE(answered("failed: " + c.sent["username"].get<std::string>(), capture));
    EXPECT_EQ(channel_->getBlockedUsersEx().size(), blockedBefore);
    EXPECT_EQ(channel_->getModerators(), moderatorsBefore);
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(events_->types().empty());
}

// The block passes -1 twice and sends neither "release" nor "duration"; the mute sends both, with
// the release 600 after 1e9, and records the 600 alone. The kick's condition holds even before the
// action, as amy starts out blocked and a moderator: it checks that a kick leaves both standing,
// and the wait then rests on the event and the history entry.
const ActionCase kActions[] = {
    {"channel_block", [](TovikClient& hub) { hub.doBlockChannelUser("news", "ben", -1, -1); },
     {{"command", "channel_block"}, {"username", "ben"}},
     [](const Channel& c) { return c.isUserBlockedEx("ben"); }, HistoryItemKindBlock, -1, 0},
    {"channel_unblock", [](TovikClient& hub) { hub.doUnblockChannelUser("news", "amy"); },
     {{"command", "channel_unblock"}, {"username", "amy"}},
     [](const Channel& c) { return !c.isUserBlockedEx("amy"); }, HistoryItemKindUnblock, 0, 0},
    {"channel_mute", [](TovikClient& hub) { hub.doMuteChannelUser("news", "ben", 1e9 + 600, 600); },
     {{"command", "channel_mute"}, {"username", "ben"}, {"release", 1e9 + 600}, {"duration", 600}},
     [](const Channel& c) { return c.isUserMutedEx("ben"); }, HistoryItemKindMute, 600, 0},
    {"channel_unmute", [](TovikClient& hub) { hub.doUnMuteChannelUser("news", "amy"); },
     {{"command", "channel_unmute"}, {"username", "amy"}},
     [](const Channel& c) { return !c.isUserMutedEx("amy"); }, HistoryItemKindUnMute, 0, 0},
    {"channel_kick", [](TovikClient& hub) { hub.doKickChannelUser("news", "amy"); },
     {{"command", "channel_kick"}, {"username", "amy"}},
     [](const Channel& c) { return c.isUserBlockedEx("amy") && c.isUserModerator("amy"); }, HistoryItemKindKick, 0, 0},
    {"add_moderator", [](TovikClient& hub) { hub.doAddModerator("news", "ben"); },
     {{"command", "add_moderator"}, {"username", "ben"}},
     [](const Channel& c) { return c.isUserModerator("ben"); }, HistoryItemKindAddModerator, 0, EVENT_MODERATOR_ADDED},
    {"remove_moderator", [](TovikClient& hub) { hub.doRemoveModerator("news", "amy"); },
     {{"command", "remove_moderator"}, {"username", "amy"}},
     [](const Channel& c) { return !c.isUserModerator("amy"); }, HistoryItemKindRemoveModerator, 0,
     EVENT_MODERATOR_REMOVED},
    {"add_admin", [](TovikClient& hub) { hub.doAddChannelAdmin("news", "ben"); },
     {{"command", "add_admin"}, {"username", "ben"}},
     [](const Channel& c) { return c.isUserAdmin("ben"); }, HistoryItemKindAddAdmin, 0, EVENT_ADMIN_ADDED},
    {"remove_admin", [](TovikClient& hub) { hub.doRemoveChannelAdmin("news", "amy"); },
     {{"command", "remove_admin"}, {"username", "amy"}},
     [](const Channel& c) { return !c.isUserAdmin("amy"); }, HistoryItemKindRemoveAdmin, 0, EVENT_ADMIN_REMOVED},
    {"add_trusted", [](TovikClient& hub) { hub.doAddTrustedUser("news", "ben"); },
     {{"command", "add_trusted"}, {"username", "ben"}},
     [](const Channel& c) { return c.isUserTrusted("ben"); }, HistoryItemKindAddTrust, 0, EVENT_TRUSTED_USER_ADDED},
    {"remove_trusted", [](TovikClient& hub) { hub.doRemoveTrustedUser("news", "amy"); },
     {{"command", "remove_trusted"}, {"username", "amy"}},
     [](const Channel& c) { return !c.isUserTrusted("amy"); }, HistoryItemKindRemoveTrust, 0,
     EVENT_TRUSTED_USER_REMOVED},
};

// The command serves as the test's name suffix, as in
// Actions/Moderation.ARefusalChangesNothing/add_admin. GoogleTest accepts letters, digits and
// underscores there and wants each name once, so a second row for the same command would need
// another name.
INSTANTIATE_TEST_SUITE_P(Actions, Moderation, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.command); });

// Has no parameter, so its test runs once and not once per action.
class ModerationElsewhere : public testing::PeerNetworkTest {};

TEST_F(ModerationElsewhere, AnActionInAnUnlistedChannelSendsNothing) {
    auto events = std::make_shared<EventLog>();
    client_->addListener(events);
    client_->doBlockChannelUser("elsewhere", "amy", -1, -1);
    client_->doAddModerator("elsewhere", "amy");
    // Runs whatever the calls may have queued, so that a late event would be seen by the checks.
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(supernode_.requests().empty());
    EXPECT_TRUE(events->types().empty());
}

}  // namespace
}  // namespace tovik::test
