/*
 * Drives a fake call centre through starting, answering and ending calls, and checks that the
 * observer's active state and the message manager's PlaybackDisableInCall bit change together. The
 * fixture installs its fakes while it is being built, so they stand before SetUp selects a
 * contact. Call reports and controller work arrive asynchronously, hence the waiting helpers in
 * place of single reads. The last test leaves the observer out and checks on which queue the fake
 * call centre calls its handler back.
 */
#include <gtest/gtest.h>

#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "kit/calls/CallCenter.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "ptt/CallObserver.h"
#include "ptt/PTTController.h"
#include "support/Eventually.h"
#include "support/RecordingPttHub.h"
#include "voice/MessageManager.h"

#include <atomic>

namespace tovik {
namespace {

// The counter is atomic so that a test can poll it whatever thread delivers the event.
struct MessageStateEvents : EventListener {
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() == EVENT_MESSAGE_STATE_CHANGED) ++count;
    }
    std::atomic<int> count{0};
};

class CallObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pressed message ends a fixed delay after its release, and with manual time that delay
        // passes only when a test advances the clock.
        kit::Clock::useManualTime(1000);
        Tovik::getClient()->addListener(events_);
        bob_->setStatus(ContactStatusOnline);
        pttHub_->list(bob_);
        PTTController::instance().activateContact(bob_);
    }
    CallObserver& observer() { return CallObserver::instance(); }
    bool playbackDisabled() const {
        return Tovik::getClient()->getMessageManager()->disablePlayMessages() & PlaybackDisableInCall;
    }
    // Waits for the observer to reach the state, then lets its reactions land.
    void expectActive(bool active) {
        // Both conditions sit in one predicate because the flag and the playback bit need not
        // change at the same moment.
        EXPECT_TRUE(test::eventually([&] { return observer().callActive() == active && playbackDisabled() == active; }));
        test::settlePtt();
    }
    // The EVENT_MESSAGE_STATE_CHANGED count once it reached the expected one (or
    // a short wait passed).
    int stateEvents(int expected) {
        test::eventually(
            [&] {
                // Each poll runs the main loop first, so events queued there are counted. Reaching
                // the expected number ends the wait; surplus events are left for the caller's
                // EXPECT_EQ on the returned count.
                kit::RunLoop::main()->runUntilIdle();
                return events_->count.load() >= expected;
            },
            expected ? 5.0 : 0.05);
        return events_->count.load();
    }

    const std::shared_ptr<kit::calls::FakeCallCenter> calls_ = kit::calls::FakeCallCenter::install();
    const std::shared_ptr<test::RecordingPttHub> pttHub_ = test::RecordingPttHub::install();
    const std::shared_ptr<MessageStateEvents> events_ = std::make_shared<MessageStateEvents>();
    const std::shared_ptr<User> bob_ = User::initWithName("bob");
};

TEST_F(CallObserverTest, ARingingCallCountsAndADeclinedOneEnds) {
    kit::log::Capture capture;
    EXPECT_FALSE(observer().callActive());
    calls_->startCall("c1");
    expectActive(true);
    // The call centre reports on its own thread; a reading of the call state on
    // another path may make the call active before that report is logged.
    const auto logged = [&](const char* line) { return test::eventually([&] { return capture.contains(line); }); };
    EXPECT_TRUE(logged("[CallObserver] callChanged:c1, connected:NO, ended: NO"));
    EXPECT_TRUE(logged("[CallObserver] phone call started"));
    EXPECT_TRUE(logged("[PTTController] pttUp [call connected]"));
    EXPECT_EQ(stateEvents(0), 0) << "the input was up: no callback";
    calls_->endCall("c1");
    expectActive(false);
    EXPECT_TRUE(logged("[CallObserver] phone call ended"));
    EXPECT_EQ(stateEvents(1), 1);
}

// c2 starts while c1 is still connected, so ending c1 must leave the state active. The repeated
// report of c2 and the direct checkCallState() find nothing new and must announce nothing; only
// the end of c2 raises the count to 1.
TEST_F(CallObserverTest, OverlappingCallsStayActiveUntilTheLastEnds) {
    calls_->startCall("c1");
    calls_->answerCall("c1");
    expectActive(true);
    calls_->startCall("c2");
    calls_->endCall("c1");
    calls_->repeatChange("c2");
    test::eventually([&] { return observer().callActive(); });
    observer().checkCallState();
    expectActive(true);
    EXPECT_EQ(stateEvents(0), 0) << "neither the unchanged readings nor the first end changed the state";
    calls_->endCall("c2");
    expectActive(false);
    EXPECT_EQ(stateEvents(1), 1);
}

TEST_F(CallObserverTest, ACallReleasesAPressedInputAndItsCallbackAnnouncesTheState) {
    PTTController::instance().pttDown("test", nullptr);
    test::settlePtt();
    EXPECT_EQ(pttHub_->calls(), (std::vector<std::string>{"start bob"}));
    calls_->startCall("c1");
    expectActive(true);
    EXPECT_TRUE(test::eventually([] { return !PTTController::instance().inputPttDown(); }));
    test::settlePtt();
    EXPECT_EQ(stateEvents(1), 1) << "the release's callback";
    // The input went up when the call began, but "end" reaches the hub only once the release delay
    // has passed on the manual clock.
    kit::Clock::advance(PTTController::kReleaseDelaySeconds);
    test::settlePtt();
    EXPECT_EQ(pttHub_->calls(), (std::vector<std::string>{"start bob", "end"}));
}

TEST(CallObserverStart, AnObserverMadeDuringACallStartsActive) {
    kit::Clock::useManualTime(1000);
    const auto calls = kit::calls::FakeCallCenter::install();
    test::RecordingPttHub::install();
    calls->startCall("c1");
    test::eventually([] { return CallObserver::instance().callActive(); });
    test::eventually([] {
        return (Tovik::getClient()->getMessageManager()->disablePlayMessages() & PlaybackDisableInCall) != 0;
    });
}

TEST(CallCenterStandIn, TheDefaultSeesNoCallsAndTheFakeCallsBackOnTheNamedQueue) {
    EXPECT_TRUE(kit::calls::CallCenter::make()->calls().empty());
    const auto fake = kit::calls::FakeCallCenter::install();
    EXPECT_EQ(kit::calls::CallCenter::make(), fake);
    const auto queue = kit::DispatchQueue::makeSerial("calls test");
    std::atomic<bool> onQueue{false};
    std::atomic<int> changes{0};
    fake->setChangeHandler(
        [&](const kit::calls::Call& call) {
            // The address of changes serves as both key and value, so the lookup matches only on
            // the queue tagged with it. The flag is stored before the counter grows, so a reader
            // that sees the count of 2 also sees the flag of the latest call.
            onQueue = kit::DispatchQueue::getSpecific(&changes) == &changes;
            if (call.id == "c1") ++changes;
        },
        queue);
    // Tagged before the first call starts; a handler run before this would find no tag and record
    // false.
    queue->setSpecific(&changes, &changes);
    fake->startCall("c1");
    fake->answerCall("c1");
    test::eventually([&] { return changes.load() == 2; });
    EXPECT_TRUE(onQueue.load());
    const auto reading = fake->calls();
    ASSERT_EQ(reading.size(), 1u);
    EXPECT_TRUE(reading[0].connected);
    EXPECT_FALSE(reading[0].ended);
    // The handler refers to this test's locals, so make() must not hand the fake out after they
    // are gone.
    kit::calls::CallCenter::install(nullptr);
}

}  // namespace
}  // namespace tovik
