// The channel profile's voice greeting: the recording limit, deleting, and playing
// a stored greeting downloaded from the test network's profile server.
#include "ui/profile/ChannelProfileFixture.h"

#include <fstream>
#include <iterator>

#include "audio/PlayerRecorderHelper.h"
#include "drivers/SourceFolders.h"
#include "kit/ui/AlertView.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// These tests drive the greeting methods of the profile screen directly and then look at three
// things: the screen's own fields, the alert on show and what the profile server holds. Calls that
// need the network answer later, so a test checks the immediate state first and then lets until()
// run the clock until the answer is in. The sign-in must come first, then the channel, then
// show(), which the tests rely on to make the profile available as screen.
class ChannelProfileGreeting : public ChannelProfileFixture {
protected:
    // Gives an empty string when no alert is up or the visible one is of another class, so a
    // comparison with an expected text fails plainly instead of dereferencing null.
    std::string alertMessage() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
    // A listed channel whose profile names the greeting the profile server holds.
    std::shared_ptr<Channel> withGreeting(const std::string& name, Role role, bool served) {
        auto& profiles = ui.network()->profileServer();
        std::ifstream in(test::resourcesFolder().string() + "/sounds/alert.wav", std::ios::binary);
        const std::vector<uint8_t> wav{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // With served false the voice is stored empty, yet the profile still names a URL for it.
        // That is how a greeting that is listed but answers with an error is set up.
        profiles.setVoice(name, true, served ? wav : std::vector<uint8_t>(), "wav");
        auto channel = listChannel(name, role);
        // The URL is read back from the server's own profile, so setVoice has to run before this
        // line.
        channel->profile()->setVoiceUrl(profiles.profile(name, true)->value(TovikProtocol::voice(), std::string()));
        return channel;
    }
    // Each try moves the clock by 0.1 before it checks, so timers and queued steps get their turn
    // between two looks at the condition.
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            ui.advance(0.1);
            return done();
        });
    }
};

TEST_F(ChannelProfileGreeting, ARecordingStopsByItselfAfterSixtySeconds) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    // The recorder has reported its start.
    screen->recorderDidStart();
    EXPECT_TRUE(screen->recorderStarted);
    // Runs 59 steps of one second, not 60, to stop right before the limit: progress is 59 and the
    // timer still exists.
    for (int second = 1; second < 60; ++second) ui.advance(1);
    EXPECT_EQ(screen->currentRecordProgress, 59);
    EXPECT_TRUE(screen->recordTimer);
    // The sixtieth second both brings the progress to 60 and drops the timer.
    ui.advance(1);
    EXPECT_EQ(screen->currentRecordProgress, 60);
    EXPECT_FALSE(screen->recordTimer);
    // Further time must not count on; a timer still running would show 65 here.
    ui.advance(5);
    EXPECT_EQ(screen->currentRecordProgress, 60);
}

TEST_F(ChannelProfileGreeting, TheStoredGreetingIsDeletedOnceAndThenNothingIsAsked) {
    signIn();
    show(ChannelProfileViewController::initWithChannel(withGreeting("mine", Role::Owner, true), 1));
    // Without a stored URL, deleteVoice would ask nothing, as the end of this test shows, and the
    // alert checks would fail for the wrong reason.
    ASSERT_FALSE(screen->eProfile->voiceUrl().empty());
    screen->deleteVoice();
    ui.pump();
    EXPECT_EQ(alertMessage(), text("label_delete_voice"));
    ASSERT_TRUE(ui.tapAlertButton(text("button_no")));
    EXPECT_FALSE(screen->eProfile->voiceUrl().empty());
    screen->deleteVoice();
    ui.pump();
    ASSERT_TRUE(ui.tapAlertButton(text("button_yes")));
    // The screen's copy of the URL is cleared as soon as the answer is yes; the server follows
    // later, which is why only the next check waits.
    EXPECT_TRUE(screen->eProfile->voiceUrl().empty());
    EXPECT_TRUE(until([&] { return ui.network()->profileServer().items("mine", true).voice.empty(); }));
    screen->deleteVoice();
    ui.pump();
    EXPECT_FALSE(ui.visibleAlert()) << alertMessage() << ": neither a recording nor a stored greeting";
}

TEST_F(ChannelProfileGreeting, AStoredGreetingIsDownloadedOnceAndPlayedAgainWithoutDownload) {
    signIn();
    show(ChannelProfileViewController::initWithChannel(withGreeting("joined", Role::Member, true), 1));
    screen->playButtonPressed();
    // The download object exists right after the press, while playing starts only once the bytes
    // are in.
    ASSERT_TRUE(screen->greetingDownload);
    ui.saveScreen("ChannelProfile-greeting-loading");
    ASSERT_TRUE(until([&] { return screen->isPlaying; }));
    EXPECT_FALSE(screen->receivedMp3.empty());
    // Stopping must leave receivedMp3 alone, since the second press plays from it.
    screen->stopButtonPressed();
    EXPECT_FALSE(screen->isPlaying);
    screen->playButtonPressed();
    EXPECT_FALSE(screen->greetingDownload) << "played from what came the first time";
    EXPECT_TRUE(screen->isPlaying);
    EXPECT_FALSE(ui.visibleAlert()) << alertMessage();
}

TEST_F(ChannelProfileGreeting, AGreetingAnsweredWith404IsAFailedDownload) {
    signIn();
    show(ChannelProfileViewController::initWithChannel(withGreeting("quiet", Role::Member, false), 1));
    screen->playButtonPressed();
    // The download does start, because the profile names a URL; only the answer shows that nothing
    // is there.
    ASSERT_TRUE(screen->greetingDownload);
    // greetingDownload is reset after a failure too, so its absence marks the end of the request
    // whatever the outcome.
    ASSERT_TRUE(until([&] { return !screen->greetingDownload; }));
    EXPECT_EQ(alertMessage(), text("text_failed_to_locate_voice"));
    EXPECT_TRUE(screen->receivedMp3.empty()) << "the error page is no greeting";
    EXPECT_FALSE(screen->isPlaying);
}

TEST_F(ChannelProfileGreeting, RecorderReportsFromItsThreadsReachTheMainQueueWithoutWaiting) {
    signIn();
    listChannel("mine", Role::Owner);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("mine"), 1));
    // Reported from another thread while the main thread is busy: the call returns
    // at once and the main queue runs the step later.
    std::thread reporter([&] { screen->onRecorderDidStart(); });
    // The main thread is blocked in join, so a report that waited for the main queue would never
    // return and the test would hang here.
    reporter.join();
    // Nothing has run the main queue yet, so the report is still only queued.
    EXPECT_FALSE(screen->recorderStarted);
    ui.pump();
    EXPECT_TRUE(screen->recorderStarted);
    std::thread stopper([&] { screen->onRecorderHasError(); });
    stopper.join();
    ui.pump();
    // An error report undoes the start: the flag and the timer both go.
    EXPECT_FALSE(screen->recorderStarted);
    EXPECT_FALSE(screen->recordTimer);
}

}  // namespace
}  // namespace tovik
