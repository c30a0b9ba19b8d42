// The shell's launch, its transitions and kill protection, driven through the
// application stand-in on the manual clock, with the main run loop pumped by hand.
#include "hub/SessionEventLog.h"

#include "app/BackgroundWait.h"
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/app/Application.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/clock/Clock.h"
#include "kit/device/Device.h"
#include "kit/push/PushRegistry.h"
#include "kit/remote/VolumeKeys.h"
#include "kit/watch/WatchSession.h"
#include "kit/log/Log.h"
#include "kit/net/Reachability.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "signin/AccountManager.h"
#include "signin/BackgroundSignin.h"
#include "support/ClockSteps.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>


namespace tovik {
namespace {

using kit::BackgroundTasks;
using kit::net::Reachability;
using test::eventually;

// Screen numbers for Tovik::setVisibleScreen. With 16 showing and nothing over it, an online
// account's screens are dropped in the background; the test that shows 40 expects them kept.
constexpr int kContactsScreen = 16;
constexpr int kProfileScreen = 40;

// Time moves only when a test moves the clock, and work queued on the main loop waits until pump()
// runs it. A check that something did not happen therefore needs a pump first, or it would pass
// merely because the work was still queued.
class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(0);
        // With the network down a sign-in fails at once, and signInAttempted() counts that
        // failure, so these tests need no server.
        Reachability::setStatusForTesting(Reachability::Status::NotReachable);
        BackgroundTasks::setRemainingTimeForTesting(1000);
        BackgroundTasks::setInBackground(false);
        // Listening starts before any launch, so the events of the launch's own sign-in are
        // counted too.
        hub_->addListener(log_);
    }
    void TearDown() override {
        // No background start means the foreground, so a kill-protection timer left running stops
        // at its next tick, while the clock is stepped below.
        app().setBackgroundStart(std::nullopt);
        BackgroundTasks::setInBackground(false);
        // Whatever task is still asleep ends on the clock.
        test::stepWhenIdle([] { return BackgroundTasks::openTasks() == 0; }, 20, 1, 1);
    }
    static TovikAppDelegate& app() { return TovikAppDelegate::sharedInstance(); }
    // The clock jumps in one step and the loop runs after it, so a tick that falls due sees the
    // whole gap at once. With 0 seconds the clock stays put and the queued work alone runs.
    static void pump(double seconds = 0) {
        if (seconds > 0) kit::Clock::advance(seconds);
        kit::RunLoop::main()->runUntilIdle();
    }
    // Stores and activates the account that the launch will find, so it has to come before
    // launch(). The signed-in flag is set on the account that activateStoredAccount returns, which
    // is also what the caller gets.
    static std::shared_ptr<AccountEntry> storeAccount(int onlineStatus, bool everSignedIn, const std::string& password) {
        auto entry = std::make_shared<AccountEntry>("ann", password, "", false);
        entry->setOnlineStatus(onlineStatus);
        auto account = test::activateStoredAccount(entry);
        account->setEverSuccessfullyLoggedIn(everSignedIn);
        return account;
    }
    // Returns after one pump, so work that the launch queued on the main loop has run before the
    // test's first check.
    void launch(bool inBackground = false, nlohmann::json options = nlohmann::json::object()) {
        kit::Application::launch(app().handle(), options, inBackground);
        pump();
    }
    // A sign-in ran: it started, or failed at once for want of the network.
    bool signInAttempted(double boundSeconds) const {
        // The counts run from SetUp and are never reset: a sign-in made by the launch would also
        // satisfy a check made after a later transition. The bound is the price of a negative
        // answer, so callers that expect no sign-in pass 0.2 and the others 10.
        return eventually(
            [&] { return log_->count(EVENT_SIGN_IN_STARTED) + log_->count(EVENT_SIGN_IN_FAILED) > 0; }, boundSeconds);
    }
    size_t lines(const std::string& text) const {
        size_t count = 0;
        // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
        for (const auto& line : capture_.texts()) count += line.find(text) != std::string::npos;
        return count;
    }
    // The position of the first line holding the text, or npos.
    size_t position(const std::string& text) const {
        const auto texts = capture_.texts();
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(text) != std::string::npos) return i;
        // npos is the largest size_t and would pass any "not before" comparison, so callers must
        // rule it out before they compare positions.
        return std::string::npos;
    }

    // Declared ahead of hub_, so the capture is already in place when hub_'s initialiser calls
    // Tovik::getClient().
    kit::log::Capture capture_;
    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<test::SessionEventLog> log_ = std::make_shared<test::SessionEventLog>();
};

// ---- Launch -----------------------------------------------------------------------------

TEST_F(AppLifecycleTest, WithoutAnAccountTheLaunchEndsOnTheWelcomeScreen) {
    launch();
    // The root tells the two outcomes apart: navController() carries the welcome screen, while a
    // launch with a usable account ends on menuController().
    EXPECT_EQ(app().window()->rootViewController(), app().navController());
}

TEST_F(AppLifecycleTest, TheLaunchRunsItsStepsInOrder) {
    storeAccount(1, true, StringHelper::md5hex("secret"));
    launch();
    // Fragments in the order they must be logged. The first line holding each one counts, so a
    // later repeat of a step does not disturb the order.
    const char* steps[] = {"[QAD] startup headsetPlugged:", "[QAD] Install date:", "[QAD] START - status 1",
                           "[QAD] autosignin: ann OnlineStatus: 1", "[QAD] StartWorkTimer: Starting timer"};
    size_t last = 0;
    for (const char* step : steps) {
        const size_t at = position(step);
        ASSERT_NE(at, std::string::npos) << step;
        // Equal positions pass, so two steps logged on the same line would still count as in
        // order.
        EXPECT_GE(at, last) << step;
        last = at;
    }
    EXPECT_EQ(kit::ui::ApplicationState::state(), kit::ui::ApplicationState::State::Active);
    EXPECT_FALSE(app().startedInBackground());
    EXPECT_EQ(app().accountType(), TovikAppDelegate::kStoredAccount);
    EXPECT_TRUE(app().workTimerRunning());
    // A launch in the foreground is counted; the background launch test expects the count to stay
    // 0.
    EXPECT_EQ(TovikConfig::get()->getLaunchCount(), 1);
    EXPECT_TRUE(signInAttempted(10));
}

TEST_F(AppLifecycleTest, TheVolumeKeyTalksOnlyOnceLaunchedAndTheFirstRootIsTheContactList) {
    TovikConfig::get()->setPttButtonMap(true);
    storeAccount(1, true, StringHelper::md5hex("secret"));
    // Obtains the application object without launching it, so the key press below meets an
    // application that exists but has not started.
    app();
    kit::VolumeKeys::shared().press();
    // Without this pump the check below would prove nothing, as the handling of the press could
    // still be queued.
    pump();
    EXPECT_FALSE(capture_.contains("[PTTController] pttDown [volume button]")) << "no launch work before the launch";
    launch();
    const auto root = app().menuController()->rootViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<SafeNavigationController>(root));
    // Exactly one controller: the list must replace the placeholder, not be pushed on top of it.
    ASSERT_EQ(root->viewControllers().size(), 1u);
    // The placeholder gave way as the container first showed: no recents, no one listed.
    EXPECT_TRUE(std::dynamic_pointer_cast<ContactsViewController>(root->topViewController()));
    EXPECT_EQ(app().window()->rootViewController(), app().menuController());
    kit::VolumeKeys::shared().press();
    pump();
    EXPECT_TRUE(capture_.contains("[PTTController] pttDown [volume button]"));
    // Ends the press, so the talk key is not left down when the test finishes.
    kit::VolumeKeys::shared().release();
    pump();
}

TEST_F(AppLifecycleTest, ALaunchInTheBackgroundStartsNoTimerAndCountsAsBackground) {
    // Online status 0 keeps an automatic sign-in out of the picture; the launch mode alone is
    // tested.
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch(true);
    EXPECT_TRUE(app().startedInBackground());
    EXPECT_TRUE(hub_->background());
    EXPECT_FALSE(app().workTimerRunning());
    EXPECT_FALSE(app().reviewTimerRunning());
    EXPECT_EQ(TovikConfig::get()->getLaunchCount(), 0);
}

// One stored account and what the launch should make of it. signsIn is the expected answer both
// for the account type and for the sign-in events.
struct AutoSignInCase {
    const char* name;
    int onlineStatus;
    bool everSignedIn;
    const char* password;
    int visibleScreen;
    bool signsIn;
};

class AutoSignInTest : public AppLifecycleTest, public ::testing::WithParamInterface<AutoSignInCase> {};

TEST_P(AutoSignInTest, OnlyAStoredOnlineAccountThatSignedInBeforeSignsInAtLaunch) {
    const auto& c = GetParam();
    storeAccount(c.onlineStatus, c.everSignedIn, c.password);
    Tovik::setVisibleScreen(c.visibleScreen);
    launch();
    EXPECT_EQ(app().accountType() == TovikAppDelegate::kStoredAccount, c.signsIn);
    EXPECT_EQ(signInAttempted(c.signsIn ? 10 : 0.2), c.signsIn);
    // Of the rows below only EmptyPassword gets in here: Online signs in, Offline has status 0 and
    // NeverSignedIn fails on everSignedIn.
    if (!c.signsIn && c.onlineStatus != 0 && c.everSignedIn && c.visibleScreen != TovikAppDelegate::kSignInScreen) {
        // Auto-logon without a password: the welcome screen instead.
        EXPECT_EQ(app().window()->rootViewController(), app().navController());
    }
}

// The rows after Online each change one field of it, so a failing row names the condition that was
// not respected. The name becomes part of the test's name and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AutoSignInTest,
    ::testing::Values(AutoSignInCase{"Online", 1, true, "5ebe2294ecd0e0f08eab7690d2a6ee69", 0, true},
                      AutoSignInCase{"Offline", 0, true, "5ebe2294ecd0e0f08eab7690d2a6ee69", 0, false},
                      AutoSignInCase{"NeverSignedIn", 1, false, "5ebe2294ecd0e0f08eab7690d2a6ee69", 0, false},
                      AutoSignInCase{"EmptyPassword", 1, true, "", 0, false}),
    [](const auto& info) { return info.param.name; });

// The launch shows the first list screen, which registers itself as the visible
// one; the sign-in screen's guard is asked of a later automatic sign-in.
TEST_F(AppLifecycleTest, NoAutomaticSignInWhileTheSignInScreenShows) {
    // Launched offline first, so the launch itself makes no sign-in event that the last check
    // would count. The online account is stored afterwards.
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch();
    storeAccount(1, true, StringHelper::md5hex("secret"));
    // Set after the launch, which would otherwise overwrite it with the list screen's number.
    Tovik::setVisibleScreen(TovikAppDelegate::kSignInScreen);
    app().autoSignIn();
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] autosignin: NO we are in the signIn screen 23"));
    EXPECT_FALSE(signInAttempted(0.2));
}

// ---- Transitions ----------------------------------------------------------------------

TEST_F(AppLifecycleTest, AnOfflineAccountOnlyTellsTheHubItIsInTheBackground) {
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch();
    // The same list screen as in the online test below, so it is the account's offline status that
    // keeps the screens loaded here.
    Tovik::setVisibleScreen(kContactsScreen);
    kit::Application::enterBackground();
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] Entering background, active account [ann@] is offline just leave."));
    EXPECT_FALSE(BackgroundTasks::hasKeepAliveHandler());
    EXPECT_FALSE(app().uiUnloadedInBackground());
    EXPECT_FALSE(BackgroundSignin::oneInstance());
    EXPECT_TRUE(hub_->background());
    EXPECT_FALSE(app().workTimerRunning());
}

TEST_F(AppLifecycleTest, AnOnlineAccountKeepsAliveDropsTheListScreensAndGetsThemBack) {
    storeAccount(1, true, StringHelper::md5hex("secret"));
    launch();
    Tovik::setVisibleScreen(kContactsScreen);
    kit::Application::enterBackground();
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] Successfully installed keep-alive handler"));
    EXPECT_TRUE(BackgroundTasks::hasKeepAliveHandler());
    EXPECT_TRUE(app().uiUnloadedInBackground());
    // The number of the screen that was showing is kept although the window has lost its root.
    EXPECT_EQ(app().lastActiveScreen(), kContactsScreen);
    EXPECT_EQ(app().window()->rootViewController(), nullptr);
    // Either sign of background work will do: a line already logged under [BTH], or a background
    // sign-in that still exists.
    EXPECT_TRUE(capture_.contains("[BTH]") || BackgroundSignin::oneInstance());

    // The return undoes each step checked above: the handler is removed, a root is set again, the
    // hub leaves the background and the work timer runs.
    kit::Application::enterForeground();
    pump();
    EXPECT_FALSE(BackgroundTasks::hasKeepAliveHandler());
    EXPECT_FALSE(app().uiUnloadedInBackground());
    EXPECT_NE(app().window()->rootViewController(), nullptr);
    EXPECT_TRUE(app().creatingRoot());
    EXPECT_FALSE(hub_->background());
    EXPECT_TRUE(app().workTimerRunning());
}

TEST_F(AppLifecycleTest, AnotherScreenShowingKeepsTheScreensAndARefusedHandlerIsOnlyLogged) {
    storeAccount(1, true, StringHelper::md5hex("secret"));
    launch();
    // A second controller lies on top of the list, and the visible screen's number is changed to
    // match, so dropping the root would lose what the user was looking at.
    app().menuController()->rootViewController()->pushViewController(std::make_shared<kit::ui::ViewController>(), false);
    Tovik::setVisibleScreen(kProfileScreen);
    // Has to be set before entering the background, because the handler is requested during that
    // transition.
    BackgroundTasks::setRefuseKeepAliveForTesting(true);
    kit::Application::enterBackground();
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] Failed to install keep-alive handler", kit::log::Error));
    EXPECT_FALSE(app().uiUnloadedInBackground());
    EXPECT_NE(app().window()->rootViewController(), nullptr);
}

TEST_F(AppLifecycleTest, AModalScreenOverTheLeftMenuKeepsTheScreensOverAListScreen) {
    storeAccount(1, true, StringHelper::md5hex("secret"));
    launch();
    // A list screen's number, which alone would let the screens be dropped; the modal screen has
    // to prevent it.
    Tovik::setVisibleScreen(kContactsScreen);
    const auto& left = app().menuController()->leftViewController();
    // The container is put in a visible key window before anything is presented. The assertion
    // below then makes sure that a screen presented from the left menu is found on the container.
    const auto menuWindow = std::make_shared<kit::ui::Window>();
    menuWindow->setRootViewController(app().menuController());
    menuWindow->makeKeyAndVisible();
    left->presentViewController(std::make_shared<kit::ui::ViewController>(), false);
    ASSERT_TRUE(app().menuController()->presentedViewController()) << "presented from the container";
    kit::Application::enterBackground();
    pump();
    EXPECT_FALSE(app().uiUnloadedInBackground());
    // Still 0: no screen is remembered when none is dropped. The online test gets 16 here.
    EXPECT_EQ(app().lastActiveScreen(), 0);
}

struct ReturnCase {
    const char* name;
    Reachability::Status network;
    int onlineStatus;
    bool signsIn;
};

class ForegroundSignInTest : public AppLifecycleTest, public ::testing::WithParamInterface<ReturnCase> {};

// Launches in the background, sets the network and then returns to the foreground, so the sign-in
// decision is made with the row's network and account.
TEST_P(ForegroundSignInTest, TheReturnSignsInOnlyWithTheNetworkUpAndAnOnlineAccount) {
    const auto& c = GetParam();
    storeAccount(c.onlineStatus, true, StringHelper::md5hex("secret"));
    // Only the return may sign in here.
    app().setAutoSignIn([] {});
    // In the background, so that entering the foreground below is a real transition.
    launch(true);
    Reachability::setStatusForTesting(c.network);
    kit::Application::enterForeground();
    pump();
    // NetworkDown expects neither event, not even a failure: the return must not try at all. A
    // sign-in at launch differs, as it is tried and fails.
    EXPECT_EQ(signInAttempted(c.signsIn ? 10 : 0.2), c.signsIn);
}

// NetworkDown and OfflineAccount each change one field of Online, so both conditions are shown to
// be needed.
INSTANTIATE_TEST_SUITE_P(Returns, ForegroundSignInTest,
                         ::testing::Values(ReturnCase{"Online", Reachability::Status::WiFi, 1, true},
                                           ReturnCase{"NetworkDown", Reachability::Status::NotReachable, 1, false},
                                           ReturnCase{"OfflineAccount", Reachability::Status::WiFi, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppLifecycleTest, ResigningActiveStopsTheTimersAndBecomingActiveStartsThem) {
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch();
    // No pump follows either call: the timers must have stopped or started by the time the call
    // returns.
    kit::Application::resignActive();
    EXPECT_FALSE(app().workTimerRunning());
    kit::Application::becomeActive();
    EXPECT_TRUE(app().workTimerRunning());
}

TEST_F(AppLifecycleTest, AWorkTimerRestartedWhileAFiringIsOnItsWayRunsOnce) {
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch();
    ASSERT_TRUE(app().workTimerRunning());
    // The tick is queued on the main thread, not yet run, when the timer restarts.
    kit::Clock::advance(TovikAppDelegate::kWorkTimerSeconds);
    // Stopping cannot take back a tick that is already queued, so the old tick still runs in the
    // pump below, when a new timer is already armed.
    app().stopWorkTimer();
    app().startWorkTimer();
    // Taken after the restart and before the old tick runs. The pump below does not move the
    // clock, so the delays can be compared exactly; a second timer would add an entry.
    const auto pending = kit::Clock::pendingTimerDelays();
    pump();
    EXPECT_EQ(kit::Clock::pendingTimerDelays(), pending) << "the stale tick armed no second timer";
    EXPECT_TRUE(app().workTimerRunning());
}

TEST_F(AppLifecycleTest, TerminatingSavesAndDropsTheRemoteToken) {
    storeAccount(0, true, StringHelper::md5hex("secret"));
    launch();
    bool terminated = false;
    kit::Application::setTerminationHandler([&] { terminated = true; });
    // Set after the launch, so the empty token checked below is the work of terminate().
    TovikConfig::get()->setApnToken("abcd");
    kit::Application::terminate();
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(TovikConfig::get()->getApnToken().empty());
    EXPECT_TRUE(capture_.contains("[QAD] applicationWillTerminate"));
    EXPECT_FALSE(app().workTimerRunning());
}

// ---- Kill protection ------------------------------------------------------------------

class KillProtectionTest : public AppLifecycleTest {
protected:
    void SetUp() override {
        AppLifecycleTest::SetUp();
        // The background start comes before the timer is set up: a tick that finds none takes the
        // application to be in the foreground and stops the timer.
        app().setBackgroundStart(kit::Clock::nowSinceReferenceDate());
        app().setupKillProtection();
        // Runs whatever the setup queued while the clock stands still, so the first gap is
        // measured from here.
        pump();
    }
    // The process was suspended for `gap` seconds and runs one tick.
    static void resumeAfter(double gap) { pump(gap); }
};

struct GapCase {
    const char* name;
    double gap;
    int suspensions;
};

class KillProtectionGapTest : public KillProtectionTest, public ::testing::WithParamInterface<GapCase> {};

// The comparison is strict: 0.25 gives 0 suspensions and 0.26 gives 1. As 0.25 is exact in a
// double, the middle row tests the limit itself and not rounding.
TEST_P(KillProtectionGapTest, AGapLongerThanAQuarterSecondIsASuspension) {
    resumeAfter(GetParam().gap);
    EXPECT_EQ(app().suspendCount(), GetParam().suspensions);
}

INSTANTIATE_TEST_SUITE_P(Gaps, KillProtectionGapTest,
                         ::testing::Values(GapCase{"Tick", 0.1, 0}, GapCase{"Quarter", 0.25, 0},
                                           GapCase{"JustLonger", 0.26, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KillProtectionTest, NineResumesInsideTheWindowStartABackgroundWaitAndATenthAnother) {
    // With the first resume at t, the nine slots hold t to t+8.
    for (int i = 0; i < 9; ++i) resumeAfter(1);
    EXPECT_EQ(app().suspendCount(), 9);
    EXPECT_FALSE(capture_.contains("[QAD] System is about to kill us"));
    // Kept as doubles: resumes one second apart stay one second apart.
    EXPECT_DOUBLE_EQ(app().resumeTimes()[1] - app().resumeTimes()[0], 1.0);
    // The tenth resume comes at t+9. The oldest slot is then 9 seconds old, still inside the
    // window, so no slot is free and the wait starts.
    resumeAfter(1);
    EXPECT_EQ(lines("[QAD] System is about to kill us installing backgroundWait !"), 1u);
    EXPECT_TRUE(capture_.contains("[BTH] running - BackgroundWait"));
    // The slots stay full: once that wait is over, the next resume starts another.
    ASSERT_TRUE(test::stepWhenIdle([] { return !BackgroundWait::oneInstance(); }, 5, 1, 1));
    pump();
    // Exactly two: a full set of slots starts one wait per resume, and none while a wait is still
    // running.
    EXPECT_EQ(lines("[QAD] System is about to kill us installing backgroundWait !"), 2u);
}

TEST_F(KillProtectionTest, ASlotOlderThanTheWindowIsUsedAgain) {
    // Fills all nine slots, so the next resume has to reuse one or start a wait.
    for (int i = 0; i < 9; ++i) resumeAfter(1);
    const double oldest = app().resumeTimes()[0];
    resumeAfter(TovikAppDelegate::kResumeWindowSeconds);
    EXPECT_FALSE(capture_.contains("[QAD] System is about to kill us"));
    // The slots held t to t+8, and the last resume comes one window W after t+8. Slot 0 is then
    // W+8 seconds old, past the window, and takes the new time t+8+W.
    EXPECT_DOUBLE_EQ(app().resumeTimes()[0], oldest + 8 + TovikAppDelegate::kResumeWindowSeconds);
}

TEST_F(KillProtectionTest, TheFirstTickInTheForegroundStopsTheTimer) {
    EXPECT_TRUE(app().killProtectionRunning());
    // Clearing the background start does not stop the timer by itself; the next tick notices it.
    app().setBackgroundStart(std::nullopt);
    // A gap of 0.1 is an ordinary tick and no suspension, which is enough for the timer to stop.
    resumeAfter(0.1);
    EXPECT_FALSE(app().killProtectionRunning());
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// A platform version and the two features expected on it.
struct PlatformCase {
    const char* name;
    int major;
    int minor;
    bool watch;
    bool voipRegistry;
};

// Built without AppLifecycleTest, whose members fetch the hub during construction, so the body can
// set the version before anything here touches the application.
class PlatformVersionTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformVersionTest, TheWatchLinkCameWith8Point2AndTheVoipRegistryWith8) {
    const auto& c = GetParam();
    // Starts from the current facts, so nothing but the version differs between the rows.
    auto facts = kit::Device::facts();
    facts.platformMajorVersion = c.major;
    facts.platformMinorVersion = c.minor;
    // Before the accessor's first use, which reads the version once.
    kit::Device::setFacts(facts);
    kit::Clock::useManualTime(0);
    kit::Application::launch(TovikAppDelegate::sharedInstance().handle(), nlohmann::json::object(), false);
    kit::RunLoop::main()->runUntilIdle();
    kit::RunLoop::main()->runUntilIdle();
    // The result tells whether anyone took the message, which needs a watch link set up by the
    // launch.
    const bool answered = kit::WatchSession::receive(kit::WatchSession::encode({{"action", "wakeUp"}}), [](auto) {});
    EXPECT_EQ(answered, c.watch);
    EXPECT_EQ(kit::push::PushRegistry::registered(), c.voipRegistry);
}

// 8.1 and 8.2 lie on either side of the watch limit. 9.0 guards against comparing the minor number
// alone: its 0 is below 2, yet the link is expected.
INSTANTIATE_TEST_SUITE_P(Versions, PlatformVersionTest,
                         ::testing::Values(PlatformCase{"Seven", 7, 1, false, false},
                                           PlatformCase{"EightOne", 8, 1, false, true},
                                           PlatformCase{"EightTwo", 8, 2, true, true},
                                           PlatformCase{"Nine", 9, 0, true, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
