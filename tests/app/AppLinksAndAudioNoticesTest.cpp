// Links other applications open (the social network's own answers first), the link
// kept until a sign-in from the sign-in screen, the audio session's notices
// reaching the remote-control keys, and the system's memory and clock notices.
#include "app/RemoteControlTalk.h"
#include "app/TovikAppDelegate.h"
#include "AppFixture.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/app/Application.h"
#include "kit/audio/AudioSession.h"
#include "kit/log/Log.h"
#include "kit/social/SocialNetwork.h"
#include "ui/account/SignInViewController.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/NotificationCenter.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Makes the application the delegate without launching it, so openURL() reaches it while none of
// the launch's own work gets in the way.
class AppLinksTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        kit::Application::setDelegate(app.handle());
    }
};

TEST_F(AppLinksTest, TheSocialNetworkTakesItsOwnLinksAndTheSchemeTheRest) {
    hub->setSignedIn(true);
    // The scheme is written in capitals, so it must be recognised whatever its case, and the
    // network must record the link unchanged.
    EXPECT_TRUE(kit::Application::openURL("TOVIK-SOCIAL://authorize#token=t", "com.example.browser"));
    EXPECT_EQ(kit::SocialNetwork::shared().handledUrls(), std::vector<std::string>{"TOVIK-SOCIAL://authorize#token=t"});

    EXPECT_TRUE(kit::Application::openURL("tovik:///?user=bob", "com.example.browser"));
    // The contact becomes active through work on the main loop, so each try runs the loop before
    // it looks.
    EXPECT_TRUE(test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return active() == "bob";
    }));
    // Still one: the second link must not count as handled by the network as well.
    EXPECT_EQ(kit::SocialNetwork::shared().handledUrls().size(), 1u);
}

TEST_F(AppLinksTest, ALinkKeptBeforeTheSignInRunsOnceTheSignInScreenSucceeds) {
    // The screen is never shown; its outcome is reported by calling the application's callback
    // directly.
    SignInViewController screen;
    TovikConfig::get()->setInvitationCodeBeforeLogin("tovik:///?user=bob");
    // A failed sign-in must neither run the link nor lose it, so that a later success can still
    // use it.
    app.signInViewController(screen, false, nullptr);
    EXPECT_EQ(active(), "");
    EXPECT_TRUE(TovikConfig::get()->getInvitationCodeBeforeLogin());
    app.signInViewController(screen, true, nullptr);
    // Checked without running the loop: the kept link has to take effect before the callback
    // returns.
    EXPECT_EQ(active(), "bob");
    EXPECT_FALSE(TovikConfig::get()->getInvitationCodeBeforeLogin()) << "run once";
}

TEST_F(AppLinksTest, RouteChangesAndEndedInterruptionsReachTheRemoteControlKeys) {
    // Registers for the notices, so it must come before the first post.
    app.observeAudioNotices();
    const auto& keys = app.remoteControlTalk();
    auto& session = kit::audio::AudioSession::shared();
    // The route is changed before the notice is posted, because the keys are expected to show the
    // route in force when it arrives.
    session.setRoute({{}, {{kit::audio::port::kBluetoothA2DP, "dellking ptt mic"}}});
    kit::ui::NotificationCenter::defaultCenter().post("audioRouteChanged");
    EXPECT_EQ(keys->currentOutputRoute(), "dellking ptt mic");
    EXPECT_TRUE(keys->remoteControlEvents()) << "a new headset's keys are taken";
    EXPECT_TRUE(keys->allowedRemoteControlDevice());

    // The other notice must refresh the route as well: the built-in speaker replaces the headset,
    // and its keys are no longer allowed.
    session.setRoute({{}, {{kit::audio::port::kBuiltInSpeaker, "Speaker"}}});
    kit::ui::NotificationCenter::defaultCenter().post("playbackInterruptionEnded");
    EXPECT_EQ(keys->currentOutputRoute(), "Speaker");
    EXPECT_FALSE(keys->allowedRemoteControlDevice());
}

TEST_F(AppLinksTest, ALowMemoryWarningLogsTheMemoryInUseAndAClockChangeIsLogged) {
    app.observeSystemNotices();
    // Created after the observers are registered, so it holds what the notices log and not the
    // setup.
    kit::log::Capture capture;
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    centre.post(kit::ui::ApplicationState::kDidReceiveMemoryWarningNotification);
    const auto texts = capture.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        // rfind with position 0 tests for a prefix. That prefix is 21 characters long, so a longer
        // line must carry a figure after it.
        return text.rfind("[QAD] Memory in use: ", 0) == 0 && text.size() > 21;
    }));
    // The memory notice must not trigger the clock handler; its line may appear only after the
    // second post.
    EXPECT_FALSE(capture.contains("[QAD] onSysTimeChanged"));
    centre.post(kit::ui::ApplicationState::kSignificantTimeChangeNotification);
    EXPECT_TRUE(capture.contains("[QAD] onSysTimeChanged"));
}

}  // namespace
}  // namespace tovik
