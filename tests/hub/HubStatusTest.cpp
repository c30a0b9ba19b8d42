// The user's own presence and custom status text.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "kit/calls/CallCenter.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "ptt/CallObserver.h"
#include "voice/MessageManager.h"

#include "support/Eventually.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tovik {
namespace {

using test::eventually;

// Records the types in the order of delivery. In these tests the events arrive while the main loop
// is run, so a test has to run it before reading the list.
class TypeRecorder : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { types.push_back(event->type()); }
    std::vector<int> types;
};

// The hub is built but not started, so a test stays signed out unless it calls signIn(). Commands
// run asynchronously, which is why tests wait for updates_ with eventually() instead of reading it
// straight away.
class HubStatus : public ::testing::Test {
protected:
    void SetUp() override {
        hub_->addListener(events_);
        // Registered before any test can start the hub, so that the first UPDATE_STATUS is already
        // counted.
        hub_->commandDispatchTable().add(InternalCommandId::UPDATE_STATUS,
                                         [this](TovikClient&, const CommandValue&) { updates_.add(1); });
    }
    // Returns everything recorded since the list was last cleared, not just what this call
    // delivered. Tests that want the events of one step clear the list first.
    std::vector<int> deliveredTypes() {
        kit::RunLoop::main()->runUntilIdle();
        return events_->types;
    }
    // Signed in once the command thread has set itself up (which clears the flag).
    void signIn() {
        hub_->start();
        // Setting the flag before the thread is running would be lost, and status changes would
        // then queue no update.
        ASSERT_TRUE(eventually([&] { return hub_->running(); }));
        hub_->setSignedIn(true);
    }
    // Must match the hub's log line word for word. The checks that nothing was queued depend on
    // this text, and the custom text test also expects to find it once, which shows that the
    // wording still fits.
    static bool queuedUpdate(const kit::log::Capture& capture) {
        return capture.contains("[QC] QueueCommand putting command on queue UPDATE_STATUS 15");
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<TypeRecorder> events_ = std::make_shared<TypeRecorder>();
    test::Recorder<int> updates_;
};

// Statuses outside 1 to 4 are stored as 1, so 0, 5 and -1 all read back as 1. Of the four, 2 and 3
// count as busy while 1 and 4 do not.
TEST_F(HubStatus, OnlineStatusIsOneToFourAndAChangeIsAnnouncedAndRecorded) {
    struct Case {
        int set;
        int stored;
        bool busy;
    };
    hub_->setOnlineStatus(3);  // start away from every value below
    deliveredTypes();
    // The order of the cases matters: the stored values run 3, 2, 1, 3, 1, 4, 1, so each differs
    // from the one before. Two equal neighbours would announce nothing and fail the event check.
    for (const auto& c : {Case{2, 2, true}, Case{0, 1, false}, Case{3, 3, true}, Case{5, 1, false},
                          Case{4, 4, false}, Case{-1, 1, false}}) {
        events_->types.clear();
        kit::log::Capture capture;
        hub_->setOnlineStatus(c.set);
        EXPECT_EQ(hub_->getOnlineStatus(), c.stored) << c.set;
        EXPECT_EQ(hub_->isBusy(), c.busy) << c.set;
        EXPECT_EQ(AccountManager::getActiveAccount()->onlineStatus(), c.stored) << c.set;
        EXPECT_EQ(deliveredTypes(), std::vector<int>{EVENT_ONLINE_STATUS_CHANGED}) << c.set;
        EXPECT_FALSE(queuedUpdate(capture)) << "signed out: " << c.set;
    }
}

TEST_F(HubStatus, TheSameStatusAgainAnnouncesNothingAndQueuesNothing) {
    signIn();
    hub_->setOnlineStatus(2);
    // Waits until the first update has run, so that the count of 2 further down can only come from
    // the calls after this point.
    ASSERT_TRUE(eventually([&] { return updates_.values().size() == 1; }));
    deliveredTypes();
    events_->types.clear();
    hub_->setOnlineStatus(2);
    // From 2 to 7 is a change, because 7 is stored as 1. The following call with 1 then changes
    // nothing, so the two calls together give one event and one command.
    hub_->setOnlineStatus(7);  // counts as 1
    hub_->setOnlineStatus(1);
    EXPECT_EQ(deliveredTypes(), std::vector<int>{EVENT_ONLINE_STATUS_CHANGED});
    ASSERT_TRUE(eventually([&] { return updates_.values().size() == 2; }));
    EXPECT_EQ(hub_->waitingCommandsCount(), 0);
}

TEST_F(HubStatus, OnlineOnlyWhileSignedInAndNeitherSigningInNorOut) {
    struct Case {
        bool signedIn, signingIn, signingOut, online;
    };
    // Each case sets all three flags, so none depends on the one before. Signed in is necessary
    // but not enough: either of the other two flags takes the hub offline.
    for (const auto& c : {Case{false, false, false, false}, Case{true, false, false, true},
                          Case{true, true, false, false}, Case{true, false, true, false},
                          Case{false, true, false, false}}) {
        hub_->setSignedIn(c.signedIn);
        hub_->setSigningIn(c.signingIn);
        hub_->setSigningOut(c.signingOut);
        EXPECT_EQ(hub_->isOnline(), c.online) << c.signedIn << c.signingIn << c.signingOut;
    }
}

TEST_F(HubStatus, CustomTextIsOneLineStoredInTheConfigurationAndTheAccountAndSentWhileSignedIn) {
    kit::log::Capture capture;
    // Each line break becomes one space, the last one included. The text is not trimmed, which is
    // why the expected value ends in a space.
    hub_->setCustomStatusText("in a\nmeeting\n");
    EXPECT_EQ(hub_->getCustomStatusText(), "in a meeting ");
    EXPECT_EQ(TovikConfig::get()->getCustomStatusText(), "in a meeting ");
    // Signed out, the text is stored but no update is queued for it.
    EXPECT_FALSE(queuedUpdate(capture));

    signIn();
    hub_->setCustomStatusText("");
    // The same text as the stored one, trailing space included. Without that space it would count
    // as a change and queue an update.
    hub_->setCustomStatusText("in a meeting ");
    EXPECT_FALSE(queuedUpdate(capture)) << "nothing changed";
    EXPECT_EQ(hub_->getCustomStatusText(), "in a meeting ");

    hub_->setCustomStatusText("In a meeting ");  // case counts
    EXPECT_TRUE(queuedUpdate(capture));
    EXPECT_EQ(TovikConfig::get()->getCustomStatusText(), "In a meeting ");
    // The configuration and the account each hold a copy, and a change has to reach both.
    EXPECT_EQ(AccountManager::getActiveAccount()->customStatusText(), "In a meeting ") << "the account keeps its own";
    EXPECT_TRUE(eventually([&] { return updates_.values().size() == 1; }));
}

TEST(HubStatusStart, TheHubStartsWithTheAccountsStatusAndTheConfiguredText) {
    auto account = std::make_shared<AccountEntry>("ann", "", false);
    account->setOnlineStatus(3);
    // The account and the configured text are in place before the hub is made. The hub is never
    // started here, so both values must be available without its command thread.
    test::activateStoredAccount(account);
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cScustomstatustext()] = "driving";
    const auto hub = std::make_shared<TovikClient>("device-1");
    EXPECT_EQ(hub->getOnlineStatus(), 3);
    EXPECT_EQ(hub->getCustomStatusText(), "driving");
}

// Eight threads set the same new status. Comparing with the old value and storing the new one must
// be a single step; otherwise two threads could both see a change and announce it twice.
TEST(HubStatusRace, ConcurrentSettersAnnounceEachChangeOnce) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    auto events = std::make_shared<TypeRecorder>();
    hub->addListener(events);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { hub->setOnlineStatus(2); });
    // All setters have finished before the main loop runs, so no event can be posted after the
    // list is checked.
    for (auto& thread : threads) thread.join();
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(events->types, std::vector<int>{EVENT_ONLINE_STATUS_CHANGED});
}


// A status update while not busy lets playback go on again, unless a phone call holds it.
TEST(HubStatusUpdate, NotBusyLiftsTheInCallStopOnlyOutsideACall) {
    const auto calls = kit::calls::FakeCallCenter::install();
    const auto& hub = Tovik::getClient();
    const auto& engine = hub->getMessageManager();
    hub->setSignedIn(true);
    // Status 1 is not busy, which is the condition for the update to lift the stop.
    hub->setOnlineStatus(1);

    engine->disableMessagePlayback(PlaybackDisableInCall);
    // The engine applies the change on its own queue, so the test waits until the stop shows.
    // Otherwise the wait for 0 below could succeed before the stop was ever set.
    ASSERT_TRUE(eventually([&] { return engine->disablePlayMessages() == PlaybackDisableInCall; }));
    hub->doUpdateStatus();
    EXPECT_TRUE(eventually([&] { return engine->disablePlayMessages() == 0; }));

    calls->startCall("c-1");
    // Makes the observer look at the call just started. Nothing here disables playback directly:
    // the stop returns because the call was noticed.
    CallObserver::instance().checkCallState();
    ASSERT_TRUE(eventually([&] { return CallObserver::instance().callActive(); }));
    ASSERT_TRUE(eventually([&] { return engine->disablePlayMessages() == PlaybackDisableInCall; }));
    hub->doUpdateStatus();
    // The engine's queue is serial: once this later change shows, the update's ran.
    engine->disableMessagePlayback(PlaybackDisableHistoryOpened);
    ASSERT_TRUE(eventually([&] { return (engine->disablePlayMessages() & PlaybackDisableHistoryOpened) != 0; }));
    // Both bits must be set. Had the update lifted the stop during the call, only
    // PlaybackDisableHistoryOpened would be left.
    EXPECT_EQ(engine->disablePlayMessages(), PlaybackDisableInCall | PlaybackDisableHistoryOpened);
}

// Hubs that end right after their status updates: the engine work those queued
// must never reach the hub once it has gone (the sanitizer watches the reads).
TEST(HubStatusUpdate, AnEndingHubLeavesNoEngineWorkBehindThatReadsIt) {
    // Whether queued work is still waiting when the hub goes depends on timing, so the end is
    // repeated: 30 hubs with 20 updates each.
    for (int round = 0; round < 30; ++round) {
        auto hub = std::make_shared<TovikClient>("device-1");
        // A copy of the pointer, so the engine outlives the hub and can still run what the updates
        // queued after hub.reset().
        const auto engine = hub->getMessageManager();
        hub->setSignedIn(true);
        for (int update = 0; update < 20; ++update) hub->doUpdateStatus();
        hub.reset();
        engine->checkInActive();
    }
}

}  // namespace
}  // namespace tovik
