// Connecting and disconnecting channels on both roads, the channel's details and
// the pending-message resets, against the test network.
#include "RoadsFixture.h"

#include "contacts/Conversation.h"
#include "foundation/DataContainer.h"
#include "foundation/SystemHelper.h"
#include "hub/events/NoticeEvents.h"
#include "support/ClockSteps.h"
#include "support/Recorder.h"
#include "testnet/StatusPushes.h"

#include <optional>

namespace tovik::test {
namespace {

using nlohmann::json;

// Connects and disconnects channels over both roads and compares what reaches the network with the
// state the channel keeps. Road 1 shows up as subscribe and part_unsubscribe commands in
// commands_, road 2 as channel_connect and channel_disconnect edits in smart_, so useRoad must be
// called before the operation. The channel carries two different hashes, this one for road 1 and a
// password-only one for road 2, so that sending the wrong one is noticed. The last tests cover the
// details request and the pending-message resets.
constexpr const char* kUserBoundHash = "1f3870be274f6c49b3e31a0c6728957f";

class ChannelConnect : public RoadsTest {
protected:
    void SetUp() override {
        RoadsTest::SetUp();
        club_->setPasswordOnlyHash("0a1b");
        club_->setPasswordHash(kUserBoundHash);
        list_->add(club_);
        list_->addConversation(conversation_, 1);
    }
    // Compares whole JSON objects, so an edit with one field more or less does not match. That is
    // how the tests show that read_only is left out when it was not asked for.
    bool editSent(const json& edit) const {
        const auto edits = smart_.edits();
        return std::find(edits.begin(), edits.end(), edit) != edits.end();
    }

    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
    std::shared_ptr<Conversation> conversation_ = Conversation::initWithId("c##7", "", std::nullopt, 2, "bob", 0);
};

TEST_F(ChannelConnect, TheClassicRoadSubscribesWithTheUserBoundHashAndMarksTheListUnsaved) {
    useRoad(1);
    hub_->connectChannel("club", true);
    ASSERT_TRUE(eventually([&] { return commands_->channels().count("club") != 0; }));
    EXPECT_EQ(commands_->channels().at("club"), kUserBoundHash);
    EXPECT_TRUE(commands_->readOnlyChannels().count("club"));
    EXPECT_TRUE(club_->isEnabled());
    EXPECT_TRUE(club_->manualConnect());
    EXPECT_TRUE(club_->readOnly());
    // Connecting changes the stored list, which therefore no longer counts as synchronized.
    EXPECT_FALSE(hub_->contactsSynchronized());
    EXPECT_TRUE(smart_.edits().empty());
}

// The classic road's connect whose subscribe the supernode refuses, or leaves
// unanswered until its wait runs out, is given up with a toast. The supernode's
// status that the channel is online after all, coming later, is taken: the channel
// shows online and enabled, and is not unsubscribed as one switched off would be;
// unless she switched it off meanwhile.
TEST_F(ChannelConnect, AGivenUpConnectIsTakenBackByItsLateOnlineStatus) {
    // Passing true makes the supernode answer subscribe with an error; passing false hands over
    // nullopt and so lifts the failure again.
    const auto refuse = [&](bool on) {
        commands_->failCommand("subscribe", on ? std::optional<std::string>("unknown") : std::nullopt);
    };
    const auto leaveUnanswered = [&](bool on) { commands_->setSilent("subscribe", on); };
    struct Case {
        const char* what;
        std::function<void(bool)> failSubscribe;
        bool switchedOff;
    };
    const Case cases[] = {
        {"refused", refuse, false},
        {"unanswered", leaveUnanswered, false},
        {"refused, then switched off", refuse, true},
    };
    useRoad(1);
    // With the clock under manual control, the wait for an unanswered subscribe runs out by
    // stepping instead of in real time.
    kit::Clock::useManualTime();
    // Built with the same text key and display name as the toast, so the comparison does not
    // depend on the language.
    const std::string said = SystemHelper::localize("channel_connect_failed", "%name%", club_->displayName());
    const auto toldCouldNotConnect = [&] {
        // Events are delivered first on each poll; otherwise the loop would look at an outdated
        // log.
        deliverEvents();
        for (const auto& event : events_->events.values()) {
            const auto toast = std::dynamic_pointer_cast<const ToastEvent>(event);
            if (toast && toast->strObject() == said) return true;
        }
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The toast reads the same in each row, so one left from the row before would end the wait
        // at once.
        events_->events.clear();
        club_->setStatus(ContactStatusOffline);
        c.failSubscribe(true);
        hub_->connectChannel("club", false);
        ASSERT_TRUE(stepWhenIdle(toldCouldNotConnect, 60, 0.5));
        // Giving up also disables the channel, so the enabled flag checked later can only come
        // from the late status.
        ASSERT_FALSE(club_->isEnabled());
        c.failSubscribe(false);
        if (c.switchedOff) {
            hub_->disconnectChannel("club");
            // Lets the unsubscribe of her own disconnect go out before the baseline below is
            // counted. Otherwise it could pass for the one that the late status causes.
            settle();
        }
        const size_t unsubscribes = commands_->commandsNamed("part_unsubscribe").size();
        ASSERT_TRUE(supernode_.sendToPipe(testnet::StatusPushes::packet(
            supernodePair_.get(), kSupernodeName, testnet::StatusPushes::channelStatus("club", "online", 3))));
        if (c.switchedOff) {
            const auto unsubscribedAgain = [&] {
                return commands_->commandsNamed("part_unsubscribe").size() > unsubscribes;
            };
            // Switched off by her, the channel answers the late online status with one more
            // unsubscribe and stays offline and disabled.
            EXPECT_TRUE(stepWhenIdle(unsubscribedAgain, 5, 0.5));
            EXPECT_FALSE(club_->isOnline());
            EXPECT_FALSE(club_->isEnabled());
            continue;
        }
        EXPECT_TRUE(stepWhenIdle([&] { return club_->isOnline(); }, 5, 0.5));
        EXPECT_TRUE(club_->isEnabled());
        // Gives an unwanted unsubscribe time to appear before the unchanged count is checked.
        settle();
        EXPECT_EQ(commands_->commandsNamed("part_unsubscribe").size(), unsubscribes);
    }
}

TEST_F(ChannelConnect, TheSupernodeRoadSendsThePasswordOnlyHashAndReadOnlyOnlyWhenAsked) {
    useRoad(2);
    hub_->connectChannel("club", false);
    EXPECT_TRUE(eventually([&] { return editSent({{"command", "channel_connect"}, {"name", "club"}, {"passhash", "0a1b"}}); }));
    EXPECT_EQ(club_->status(), 5);
    club_->setPasswordOnlyHash("");
    hub_->connectChannel("club", true);
    EXPECT_TRUE(eventually([&] { return editSent({{"command", "channel_connect"}, {"name", "club"}, {"read_only", true}}); }));
    EXPECT_TRUE(commands_->channels().empty());
}

TEST_F(ChannelConnect, AConversationTakesTheSupernodeRoadOnBoth) {
    for (int road : {1, 2}) {
        SCOPED_TRACE(road);
        useRoad(road);
        // Edits pile up over both roads, so the connect is recognised by exactly one more than
        // before.
        const size_t before = editsNamed("channel_connect").size();
        hub_->connectChannel("c##7", false);
        EXPECT_TRUE(eventually([&] { return editsNamed("channel_connect").size() == before + 1; }));
        // Holds for road 1 too: a conversation is not subscribed the classic way.
        EXPECT_TRUE(commands_->channels().empty());
    }
}

TEST_F(ChannelConnect, ANameThatResolvesToNothingGives53OnBothRoads) {
    for (int road : {1, 2}) {
        SCOPED_TRACE(road);
        useRoad(road);
        // Without this the error from road 1 would satisfy the check for road 2.
        events_->events.clear();
        hub_->connectChannel("nowhere", false);
        EXPECT_TRUE(deliveredError(CLIENT_ERROR_INVALID_CHANNEL));
    }
    EXPECT_TRUE(smart_.edits().empty());
}

TEST_F(ChannelConnect, DisconnectingOnEitherRoadDisablesAndClearsThePendingCount) {
    struct Case {
        int road;
        std::function<bool()> sent;
    };
    const Case cases[] = {
        {1, [&] { return !commands_->commandsNamed("part_unsubscribe").empty(); }},
        {2, [&] { return editSent({{"command", "channel_disconnect"}, {"name", "club"}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        useRoad(c.road);
        events_->events.clear();
        // Set anew for each road, because the disconnect of the first round has already cleared
        // these values.
        club_->setIsEnabled(true);
        club_->setPendingMessagesCount(3);
        club_->setConnectedListValid(true);
        hub_->disconnectChannel("club");
        // The two conditions look at different logs, so what road 1 sent cannot satisfy the check
        // for road 2.
        EXPECT_TRUE(eventually(c.sent));
        EXPECT_TRUE(delivered(EVENT_PENDING_MESSAGES_UPDATE));
        EXPECT_FALSE(club_->isEnabled());
        EXPECT_EQ(club_->getPendingMessagesCount(), 0);
        if (c.road == 2) {
            EXPECT_FALSE(club_->connectedListValid());
        }
    }
}

TEST_F(ChannelConnect, DisconnectingQueuesTheChannelsBareName) {
    Recorder<std::optional<std::string>> queued;
    // Registered before the disconnect so that the queued command lands in the recorder. A payload
    // that is not text is recorded as nullopt and fails the comparison with "club".
    hub_->commandDispatchTable().add(InternalCommandId::DISCONNECT_CHANNEL,
                                     [&queued](TovikClient&, const CommandValue& data) {
                                         queued.add(data.isText() ? data.asText() : std::nullopt);
                                     });
    hub_->disconnectChannel("club");
    ASSERT_TRUE(eventually([&] { return !queued.values().empty(); }));
    EXPECT_EQ(queued.values(), (std::vector<std::optional<std::string>>{"club"}));
}

TEST_F(ChannelConnect, DetailsComeFromTheLoginServerAndEvent39FollowsEvenWithoutAnAnswer) {
    testnet::LoginChannel news;
    news.owner = "bob";
    news.description = "all the news";
    news.subscribers = {"bob", "carl"};
    directory().add("club", news);
    hub_->getChannelDetails(club_);
    ASSERT_TRUE(delivered(EVENT_CHANNEL_DETAILS_RECEIVED));
    EXPECT_EQ(club_->channelDescription(), "all the news");
    EXPECT_EQ(club_->owner(), "bob");
    // The total is the number of subscribers, here bob and carl; the owner is not counted on top.
    EXPECT_EQ(club_->totalCount(), 2);

    events_->events.clear();
    // With the server dead, the details event must still arrive, now together with the I/O error,
    // so a listener waiting for it is not left hanging.
    login_.setDead(true);
    hub_->getChannelDetails(club_);
    EXPECT_TRUE(delivered(EVENT_CHANNEL_DETAILS_RECEIVED));
    EXPECT_TRUE(deliveredError(CLIENT_ERROR_LOGIN_SERVER_IO));
}

TEST_F(ChannelConnect, ResetsWithoutPendingMessagesOrWithoutAHistoryItemAnnounceNothing) {
    // The do... methods are called directly, so the test itself moves them to the command thread.
    onCommandThread([&] {
        hub_->doResetPendingMessages(club_);
        hub_->doResetPendingMessage(club_, nullptr);
        hub_->doResetNewPendingMessages(club_);
        hub_->doResetAllPendingMessages();
    });
    // Anything announced would still be waiting for delivery, so the empty log means something
    // only after this.
    deliverEvents();
    EXPECT_TRUE(events_->types().empty());
}

}  // namespace
}  // namespace tovik::test
