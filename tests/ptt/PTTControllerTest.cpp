/*
 * Plays presses, releases, toggles and selection changes into the push-to-talk controller and
 * compares the ordered calls its recording hub received. The controller keeps two states: the
 * input, which follows the button, and the actual sending, which ends only 0.2 s after the last
 * release. Time is manual, and the helpers let the controller's queued work settle after each
 * step, so the order of the records is repeatable. Callbacks write "cb" into the same list as
 * "start" and "end", which puts their order under test too.
 */
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "ptt/PTTController.h"
#include "support/RecordingPttHub.h"

#include <sstream>

namespace tovik {
namespace {

using Calls = std::vector<std::string>;

class PTTControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1000);
        bob_->setStatus(ContactStatusOnline);
        hub_->list(bob_);
        hub_->list(alice_);
        alice_->setStatus(ContactStatusOnline);
        // The configuration is reached through a global accessor and another test here switches
        // speaker mode on, which would make every press be refused.
        TovikConfig::get()->setSpeakerMode(false);
    }
    PTTController& ptt() { return PTTController::instance(); }
    void select(const std::shared_ptr<Contact>& contact) {
        ptt().activateContact(contact);
        test::settlePtt();
    }
    static void advance(double seconds) {
        kit::Clock::advance(seconds);
        // A timer that fires only queues its work on the controller, so the wait is complete only
        // after settling.
        test::settlePtt();
    }
    // Runs the steps, separated by blanks: "D" press, "U" release, "T" toggle
    // (each recording "cb" when its callback runs), a number the seconds to wait.
    void run(const std::string& steps) {
        std::istringstream words(steps);
        for (std::string word; words >> word;) {
            // Captures the fixture and not the hub, so "cb" goes to whichever hub is installed
            // when the callback runs.
            auto callback = [this] { hub_->add("cb"); };
            if (word == "D") {
                ptt().pttDown("test", callback);
            } else if (word == "U") {
                ptt().pttUp("test", callback);
            } else if (word == "T") {
                ptt().pttToggle("test", callback);
            } else {
                // Every other word must be a number; std::stod throws on a mistyped step, which
                // fails the test.
                advance(std::stod(word));
            }
            test::settlePtt();
        }
    }

    std::shared_ptr<test::RecordingPttHub> hub_ = test::RecordingPttHub::install();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<User> alice_ = User::initWithName("alice");
};

// The two flags differ during the release delay: after "D U 0.19" the input is up while the
// message is still being sent.
struct Scenario {
    const char* name;
    const char* steps;
    Calls calls;
    bool inputDown;
    bool sending;
};

TEST_F(PTTControllerTest, PressesReleasesTogglesAndTheReleaseDelay) {
    // The delay counts from the last release. In "D U 0.1 D 0.05 U 0.15" the releases come at 0
    // and 0.15 s and the check at 0.30 s, only 0.15 s after the second, so there is no "end";
    // waiting 0.05 s more brings it. In "D U 0.1 U 0.15" the second release restarts the timer in
    // the same way although the input is already up. A press inside the delay keeps the message
    // going, so no second "start" appears.
    const Scenario scenarios[] = {
        {"press and release end 0.2 s after the release", "D U 0.19", {"start bob", "cb", "cb"}, false, true},
        {"... and then ends", "D U 0.2", {"start bob", "cb", "cb", "end"}, false, false},
        {"a re-press inside 0.2 s continues the message", "D U 0.1 D 0.2", {"start bob", "cb", "cb", "cb"}, true,
         true},
        {"release, press, release: the end follows the last release", "D U 0.1 D 0.05 U 0.15",
         {"start bob", "cb", "cb", "cb", "cb"}, false, true},
        {"... 0.2 s after it", "D U 0.1 D 0.05 U 0.2", {"start bob", "cb", "cb", "cb", "cb", "end"}, false, false},
        {"a release while up restarts the timer without a callback", "D U 0.1 U 0.15", {"start bob", "cb", "cb"},
         false, true},
        {"a press while down: no callback, no second start", "D D", {"start bob", "cb"}, true, true},
        {"a release while idle does nothing", "U 0.3", {}, false, false},
        {"toggles always call back; two 0.1 s apart leave the message", "T 0.1 T 0.1 T 0.3",
         {"start bob", "cb", "cb", "cb"}, true, true},
        {"a toggle from down releases", "D T 0.2", {"start bob", "cb", "cb", "end"}, false, false},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The new hub begins with no recorded calls and no contacts, so bob is listed again before
        // he is selected.
        hub_ = test::RecordingPttHub::install();
        hub_->list(bob_);
        select(bob_);
        run(scenario.steps);
        EXPECT_EQ(hub_->calls(), scenario.calls);
        EXPECT_EQ(ptt().inputPttDown(), scenario.inputDown);
        EXPECT_EQ(ptt().actualPttDown(), scenario.sending);
        // Back to idle for the next scenario.
        run("U 0.3");
    }
}

TEST_F(PTTControllerTest, AFiringQueuedBeforeARestartEndsNothing) {
    select(bob_);
    run("D U");
    // While this block holds the controller's queue, the fired timer's work has to wait. The
    // forced release then restarts the delay although the input is already up, so the waiting work
    // belongs to an outdated timer and must not end the message.
    ptt().runSync([this] {
        // The timer fires and queues its work behind this block; the release
        // below restarts it before that work runs.
        kit::Clock::advance(PTTController::kReleaseDelaySeconds);
        ptt().pttUp("forced", nullptr, true);
    });
    test::settlePtt();
    EXPECT_EQ(hub_->calls(), (Calls{"start bob", "cb", "cb"}));
    EXPECT_TRUE(ptt().actualPttDown());
    // A full delay counted from the restart ends the message, and exactly once.
    advance(PTTController::kReleaseDelaySeconds);
    EXPECT_EQ(hub_->calls(), (Calls{"start bob", "cb", "cb", "end"}));
}

TEST_F(PTTControllerTest, RefusalsAlertLogAndLeaveTheInputUp) {
    const auto offlineChannel = Channel::initWithName("news");
    const auto waiting = User::initWithName("carol");
    waiting->setStatus(ContactStatusOnline);
    waiting->setAuthorized(false);
    const auto offlineUser = User::initWithName("dave");
    // Left out of the hub's list on purpose, for the "not in the list" case.
    const auto unlisted = User::initWithName("erin");
    hub_->list(offlineChannel);
    hub_->list(waiting);
    hub_->list(offlineUser);
    struct Case {
        const char* name;
        std::shared_ptr<Contact> selected;
        bool offlineMessages;
        const char* line;  // nullptr: accepted
    };
    // Offline messages let a press to an offline user through, but not one to an offline channel:
    // "news" is refused with the setting on, and "dave" is refused only with it off.
    const Case cases[] = {
        {"no selection", nullptr, true, "[PTTController] activeContact is not valid"},
        {"not in the list", unlisted, true, "[PTTController] contact "},
        {"offline channel", offlineChannel, true, "[PTTController] activeContact is not online: "},
        {"awaiting authorization", waiting, true, "[PTTController] activeContact is not authorized"},
        {"offline user, offline messages off", offlineUser, false, "[PTTController] activeContact is not online: "},
        {"offline user, offline messages on", offlineUser, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TovikConfig::get()->setAsynchronousMode(c.offlineMessages);
        hub_ = test::RecordingPttHub::install();
        for (const auto& contact : {std::shared_ptr<Contact>(offlineChannel), std::shared_ptr<Contact>(waiting),
                                    std::shared_ptr<Contact>(offlineUser)})
            hub_->list(contact);
        select(c.selected);
        // Starts after the selection, so the captured lines come from the press alone.
        kit::log::Capture capture;
        run("D");
        if (c.line) {
            EXPECT_TRUE(capture.contains(c.line));
            EXPECT_EQ(hub_->calls(), (Calls{"error", "cb"})) << "the press's callback still runs";
            EXPECT_FALSE(ptt().inputPttDown());
            // The refused press left the input up, so this release runs no callback and the list
            // stays at "error", "cb".
            run("U");
            EXPECT_EQ(hub_->calls().size(), 2u) << "its release finds the input up";
        } else {
            EXPECT_EQ(hub_->calls(), (Calls{"start dave", "cb"}));
            // Ends the accepted message, so that it does not run on after its case.
            run("U 0.2");
        }
    }
}

TEST_F(PTTControllerTest, SpeakerModeRefusesWithItsToast) {
    if (!TovikConfig::get()->speakerModeEnabled()) GTEST_SKIP() << "speaker mode is not offered in this edition";
    TovikConfig::get()->setSpeakerMode(true);
    select(bob_);
    run("D");
    // The toast comes before the error, and no "start" is recorded; the press's callback still
    // runs last.
    EXPECT_EQ(hub_->calls(), (Calls{"toast " + SystemHelper::localize("microphone_airlplay_mode"), "error", "cb"}));
}

TEST_F(PTTControllerTest, ASelectionChangeEndsTheMessage0Point2sLater) {
    select(bob_);
    run("D");
    kit::log::Capture capture;
    select(alice_);
    EXPECT_TRUE(capture.contains("[PTTController] activateContact: ["));
    EXPECT_TRUE(capture.contains("[PTTController] pttUp [activateContact contact changed]"));
    EXPECT_FALSE(ptt().inputPttDown());
    advance(0.19);
    // The input is already up, but the message to bob goes on until the delay is over. Selecting
    // alice starts nothing for her, as the old press does not carry over.
    EXPECT_EQ(hub_->calls(), (Calls{"start bob", "cb"}));
    advance(0.01);
    EXPECT_EQ(hub_->calls(), (Calls{"start bob", "cb", "end"}));
    EXPECT_EQ(ptt().activeContact().contact(), alice_);
}

TEST_F(PTTControllerTest, TheSameSelectionReleasesNothingButLeavingASubchannelDoes) {
    const auto channel = Channel::initWithName("news");
    channel->setStatus(ContactStatusOnline);
    hub_->list(channel);
    const auto speaker = ChannelUser::initWithName("ann");
    ptt().activateContact(channel, speaker, std::string("admin"), 3);
    test::settlePtt();
    run("D");
    // Differs from the first selection only in the case of the user and subchannel names, so the
    // press must survive it.
    ptt().activateContact(channel, ChannelUser::initWithName("ANN"), std::string("Admin"), 3);
    test::settlePtt();
    EXPECT_TRUE(ptt().inputPttDown()) << "the same selection, ignoring case";
    // Keeps the channel but clears the user, the subchannel and the roles. That is a changed
    // selection, so it releases the input as a new contact would.
    ptt().exitSubchannel();
    test::settlePtt();
    EXPECT_FALSE(ptt().inputPttDown());
    EXPECT_EQ(ptt().activeContact().contact(), channel);
    EXPECT_EQ(ptt().activeContact().channelUser(), nullptr);
    EXPECT_FALSE(ptt().activeContact().subchannel());
    EXPECT_EQ(ptt().activeContact().roles(), 0);
    advance(0.2);
    EXPECT_EQ(hub_->calls(), (Calls{"start news", "cb", "end"}));
    // A changed selection of an online channel has its waiting messages looked at again.
    EXPECT_EQ(hub_->rechecks(), (Calls{"news", "news"}));

    ptt().activateContact(Channel::initWithName("quiet"));
    test::settlePtt();
    EXPECT_EQ(hub_->rechecks().size(), 2u) << "an offline channel has nothing waiting";
}

}  // namespace
}  // namespace tovik
