// The application delegate's window-level displays, headless on the manual clock.
#include "app/TovikAppDelegate.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "signin/AccountManager.h"
#include "support/ManualClockTest.h"
#include "support/OutgoingContext.h"
#include "support/StoredAccount.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/account/WelcomeViewController.h"
#include "ui/common/Slydeck.h"
#include "voice/MessageManager.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tovik {
namespace {

using nlohmann::json;

class VisualEvents : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (auto visual = std::dynamic_pointer_cast<const VisualEvent>(event))
            functions.push_back(std::any_cast<int>(visual->object()));
        if (event->type() == EVENT_SELECT_CONTACT) ++selections;
    }
    std::vector<int> functions;
    int selections = 0;
};

class WindowDisplaysTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        hub->getContactList()->add(bob);
        hub->addListener(events);
    }
    static json shown() { return Glimbar::sharedInstance().shownMessage(); }
    // The clock moves on in short steps, as the overlay's display chain schedules
    // each step from the one before.
    static void runFor(double seconds) {
        for (double passed = 0; passed < seconds - 1e-9; passed += 0.1) advanceAndPump(0.1);
    }
    // The bar clears and the display chain runs out.
    static void clearBar() {
        Glimbar::sharedInstance().clear();
        runFor(Glimbar::kSlideSeconds + Glimbar::kFadeSeconds + Glimbar::kStepSeconds);
    }
    static std::string shownText() { return shown().is_object() ? shown().value("MessageText", "") : ""; }

    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    TovikAppDelegate& app = TovikAppDelegate::sharedInstance();
    std::shared_ptr<User> bob = User::initWithName(std::string("bob"));
    std::shared_ptr<VisualEvents> events = std::make_shared<VisualEvents>();
};

TEST_F(WindowDisplaysTest, StatusBarMessagesAreDroppedInTheBackgroundExceptTheDictionary) {
    hub->setBackground(true);
    app.showStatusBarMessage("a", "i.png", bob);
    app.showStatusBarMessage("b", 3.0, "i.png");
    app.showStatusBarMessage("c", std::string("i.png"), "s", 4, 0);
    app.showStatusBarMessage("d", 3.0, "i.png", bob);
    EXPECT_TRUE(shown().is_null());
    app.showStatusBarMessage(json{{"MessageText", "e"}});
    EXPECT_EQ(shownText(), "e");
    app.statusBarOverlayHide();
    EXPECT_EQ(shownText(), "e") << "hiding waits for the foreground";

    hub->setBackground(false);
    advanceAndPump(Glimbar::kStepSeconds);  // the step after "e"
    app.showStatusBarMessage("f", 3.0, "incoming.png", bob);
    EXPECT_EQ(shown()["MessageContactName"], "bob");
    advanceAndPump(3);
    EXPECT_TRUE(shown().is_null()) << "gone after its duration";
}

TEST_F(WindowDisplaysTest, TapsOnTheOverlay) {
    const struct {
        const char* name;
        json message;
        bool staysShown;
        std::vector<int> visualEvents;
        bool selectsBob;
    } rows[] = {
        {"recording indicator", {{"MessageText", "t"}, {"MessageFunction", 5}}, true, {}, false},
        {"contact that is gone", {{"MessageText", "t"}, {"MessageContactName", "zed"}}, false, {}, false},
        {"contact", {{"MessageText", "t"}, {"MessageContactName", "bob"}, {"MessageFunction", 0}}, false, {}, true},
        {"contact request", {{"MessageText", "t"}, {"MessageFunction", 2}}, false, {2}, false},
        {"picture",
         {{"MessageText", "t"}, {"MessageContactName", "bob"}, {"MessageFunction", 4}, {"MessageString", "p"}},
         false,
         {4},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.showStatusBarMessage(row.message);
        events->functions.clear();
        events->selections = 0;
        Glimbar::sharedInstance().contentViewClicked();
        advanceAndPump(0);
        EXPECT_EQ(!shown().is_null(), row.staysShown);
        EXPECT_EQ(events->functions, row.visualEvents);
        EXPECT_EQ(events->selections, row.selectsBob ? 1 : 0);
        clearBar();
    }
    Tovik::setVisibleScreen(50);  // the media viewer: a picture notice only hides
    app.showStatusBarMessage(json{{"MessageText", "t"}, {"MessageFunction", 4}, {"MessageContactName", "bob"}});
    events->functions.clear();
    Glimbar::sharedInstance().contentViewClicked();
    advanceAndPump(0);
    EXPECT_TRUE(shown().is_null());
    EXPECT_TRUE(events->functions.empty());
}

TEST_F(WindowDisplaysTest, RecordingIndicatorIsPostedOnceAndRecheckedEveryTwoSeconds) {
    hub->setActiveContact(bob);
    Tovik::setVisibleScreen(1);
    hub->getMessageManager()->setOutContext(test::outgoingContext(false, true));
    app.showHideStatusRecording();
    ASSERT_TRUE(Glimbar::sharedInstance().isRecordShowing());
    EXPECT_EQ(shownText(), "You are talking to bob");
    Glimbar::sharedInstance().postMessageDictionary(json{{"MessageText", "seen"}, {"MessageFunction", 5}});
    runFor(2);
    EXPECT_EQ(shownText(), "seen") << "an indicator already shown is not posted again";
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
    runFor(Glimbar::kFadeSeconds);
    EXPECT_FALSE(Glimbar::sharedInstance().isRecordShowing()) << "cleared on the talk screen, once faded";
    Tovik::setVisibleScreen(1);
    advanceAndPump(0);
    hub->getMessageManager()->setOutContext(nullptr);
    runFor(2 + Glimbar::kFadeSeconds);
    EXPECT_FALSE(Glimbar::sharedInstance().isRecordShowing()) << "cleared once the message ended";
}

TEST_F(WindowDisplaysTest, TalkingStatusRunsInlineOnTheMainThreadAndWaitsFromOthers) {
    Tovik::setVisibleScreen(1);
    hub->getMessageManager()->setIncoming(bob);
    app.showTalking();
    EXPECT_EQ(shownText(), "bob is talking");
    clearBar();

    auto other = std::async(std::launch::async, [this] { app.showTalking(); });
    while (other.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) advanceAndPump(0);
    advanceAndPump(0);
    EXPECT_EQ(shownText(), "bob is talking");
    clearBar();
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
    app.showTalking();
    EXPECT_TRUE(shown().is_null()) << "nothing on the talk screen";
}

TEST_F(WindowDisplaysTest, PendingMessageShowsForThreeSecondsUnlessActive) {
    auto news = Channel::initWithName(std::string("news"));
    hub->getContactList()->add(news);
    app.showPendingMessage(*PendingMessageEvent::initWithContact(news, ChannelUser::initWithName("ann")));
    EXPECT_EQ(shownText(), "ann is talking on news");
    EXPECT_EQ(shown()["MessageDuration"], 3.0);
    clearBar();
    hub->setActiveContact(bob);
    app.showPendingMessage(*PendingMessageEvent::initWithContact(bob, nullptr));
    EXPECT_TRUE(shown().is_null());
}

TEST_F(WindowDisplaysTest, BusyHudKeepsItsFirstTextAndOneHideRemovesIt) {
    auto first = app.showBusyHud(true, "Signing in");
    auto second = app.showBusyHud(true, "Other");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->labelText(), "Signing in");
    EXPECT_EQ(first->superview(), app.window());
    app.updateBusyHudText("step 2");
    EXPECT_EQ(first->detailsLabelText(), "step 2");
    app.showBusyHud(false, "");
    EXPECT_FALSE(app.hudBusy());
    advanceAndPump(0.5);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(app.hud(), nullptr);

    app.showTextHud(2, "Saved");
    auto text = app.hud();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->detailsLabelText(), "Saved");
    EXPECT_EQ(text->mode, kit::ui::ProgressHud::Mode::CustomView);
    EXPECT_FALSE(app.hudBusy()) << "a busy HUD may replace it";
    advanceAndPump(2.5);
    EXPECT_EQ(text->superview(), nullptr);
}

TEST_F(WindowDisplaysTest, ASettingsAlertReplacesTheOneBeforeATitledAlertStays) {
    app.alertMessage("kept", "Title", "");
    app.alertMessage("first");
    app.alertMessage("second", true);
    advanceAndPump(1);
    const auto alerts = kit::ui::ButtonAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->title, "Title");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Dismiss");
    EXPECT_EQ(alerts[1]->title, "Information");
    EXPECT_EQ(alerts[1]->tag, TovikAppDelegate::kSettingsAlertTag);
    EXPECT_EQ(alerts[1]->numberOfButtons(), 2);
}

TEST_F(WindowDisplaysTest, SnapshotIsAddedOnce) {
    app.addSnapshotView();
    app.addSnapshotView();
    int snapshots = 0;
    for (const auto& view : app.window()->subviews()) snapshots += view->tag == TovikAppDelegate::kSnapshotTag;
    EXPECT_EQ(snapshots, 1);
    app.removeSnapshotView();
    EXPECT_EQ(app.window()->viewWithTag(TovikAppDelegate::kSnapshotTag), nullptr);
}

TEST_F(WindowDisplaysTest, RootSwitchesBetweenTheWelcomeStackAndTheSideMenu) {
    app.showWelcomeScreen();
    EXPECT_EQ(app.window()->rootViewController(), app.navController());
    auto welcome = std::dynamic_pointer_cast<WelcomeViewController>(app.navController()->viewControllers().front());
    ASSERT_NE(welcome, nullptr);
    const struct {
        int type;
        bool signIn, mesh, create;
    } rows[] = {{1, true, false, false}, {2, true, true, false}, {0, false, false, true}, {7, false, false, false}};
    for (const auto& row : rows) {
        app.navController()->popToRootViewControllerAnimated(false);
        advanceAndPump(1);
        app.welcomeViewController(*welcome, row.type);
        advanceAndPump(1);
        EXPECT_EQ(app.accountType(), row.type);
        auto top = app.navController()->topViewController();
        auto signIn = std::dynamic_pointer_cast<SignInViewController>(top);
        EXPECT_EQ(signIn != nullptr, row.signIn) << row.type;
        if (signIn) {
            EXPECT_EQ(signIn->isMesh(), row.mesh);
        }
        EXPECT_EQ(std::dynamic_pointer_cast<CreateAccountViewController>(top) != nullptr, row.create) << row.type;
        if (auto screen = std::dynamic_pointer_cast<AccountScreen>(top); screen && screen != welcome) {
            EXPECT_EQ(screen->delegate.lock().get(), &app);
        }
    }
    auto account = std::make_shared<AccountEntry>("new", "pw", "", false);
    // Stored by the new-account screen before it answers.
    AccountManager::addAccount(account);
    int signIns = 0;
    app.setAutoSignIn([&signIns] { ++signIns; });
    app.createAccountViewController(*std::make_shared<CreateAccountViewController>(), true, account);
    advanceAndPump(1);
    EXPECT_EQ(app.window()->rootViewController(), app.menuController());
    // Signed out, the menu switches to the new account and signs it in at once; its
    // profile editor waits for the first sign-in.
    EXPECT_TRUE(app.menuController()->leftViewController()->updateNewProfile());
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "new");
    EXPECT_EQ(signIns, 1);
    app.setAutoSignIn({});
    app.addNavBar();
    app.signInViewController(*std::make_shared<SignInViewController>(), true, account);
    EXPECT_EQ(app.window()->rootViewController(), app.menuController());
}

}  // namespace
}  // namespace tovik
