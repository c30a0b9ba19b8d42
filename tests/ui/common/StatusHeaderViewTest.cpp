#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/Customization.h"
#include "config/LanguageManager.h"
#include "config/ThemeSettings.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/net/Reachability.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/ViewController.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "testnet/LoginServer.h"
#include "testnet/TestNetwork.h"
#include "ui/common/StatusHeaderView.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }
std::string offlineText() { return SystemHelper::localize("info_disconnected", "%appname%", std::string("Tovik")); }

// What the banner showed after each event, as a second listener (called after the
// banner, which listened first) records it.
class BannerWatch : public EventListener {
public:
    struct Shown {
        int type;
        std::string title;
        std::string detail;
        bool spinner;
    };
    explicit BannerWatch(std::shared_ptr<StatusHeaderView> banner) : banner_(std::move(banner)) {}
    void onEvent(const std::shared_ptr<const Event>& event) override {
        shown.push_back({event->type(), banner_->labelTitle->text, banner_->labelDetail->text,
                         !banner_->spinner->hidden && banner_->spinner->isAnimating()});
    }
    const Shown* last(int type) const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
    std::vector<Shown> shown;

private:
    std::shared_ptr<StatusHeaderView> banner_;
};

// A list screen with the banner at its top, listening from its wake-up on.
struct Fixture {
    explicit Fixture(test::UiHarness& ui) : ui(ui) {
        screen->view()->backgroundColor = ThemeSettings::getBackgroundColor();
        ui.setRootViewController(screen);
        banner->setFrame({0, 20, screen->view()->bounds().width(), 50});
        banner->awakeFromNib();
        screen->view()->addSubview(banner);
        Tovik::getClient()->addListener(watch);
        ui.pump();
    }
    // The visible state: exactly one of spinner and icon.
    void expectOneOfSpinnerAndIcon() const { EXPECT_NE(banner->spinner->hidden, banner->imageStatus->hidden); }
    void startSignIn(const std::string& password) {
        testnet::LoginAccount entry;
        entry.passwordHash = StringHelper::md5hex("pw");
        entry.buddyList = R"({"clts":1,"contact_list":[]})";
        ui.network()->loginServers().accounts()->add("ann", entry);
        Tovik::getClient()->signIn(AccountManager::storeWithPasswordHash("ann", StringHelper::md5hex(password)), true,
                                   false);
    }
    bool until(int type) {
        return test::eventually([&] {
            ui.pump();
            return watch->last(type) != nullptr;
        }, 15);
    }
    test::UiHarness& ui;
    std::shared_ptr<kit::ui::ViewController> screen = std::make_shared<kit::ui::ViewController>();
    std::shared_ptr<StatusHeaderView> banner = std::make_shared<StatusHeaderView>();
    std::shared_ptr<BannerWatch> watch = std::make_shared<BannerWatch>(banner);
};

test::UiHarness::Setup withNetwork() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

TEST(StatusHeaderViewTest, SignInStartedThenCompleted) {
    test::UiHarness ui(withNetwork());
    Fixture f(ui);
    f.banner->update();
    EXPECT_EQ(f.banner->labelTitle->text, text("status_offline"));
    EXPECT_EQ(f.banner->labelDetail->text, offlineText());
    EXPECT_EQ(f.banner->imageStatus->image, ThemeSettings::imageNamed("statusinformation.png"));
    ui.saveScreen("status_header_offline");

    ASSERT_TRUE(ui.signIn("ann", "pw"));
    // The hub is online a moment before the bus brings the event to the main thread.
    ASSERT_TRUE(f.until(EVENT_SIGN_IN_COMPLETED));
    const auto* started = f.watch->last(EVENT_SIGN_IN_STARTED);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->title, text("status_channel_connecting"));
    EXPECT_EQ(started->detail, text("hint_wait"));
    EXPECT_TRUE(started->spinner);
    const auto* completed = f.watch->last(EVENT_SIGN_IN_COMPLETED);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->title, text("label_connected"));
    EXPECT_EQ(completed->detail, text("text_online"));
    EXPECT_FALSE(completed->spinner);
    f.expectOneOfSpinnerAndIcon();
    ui.saveScreen("status_header_connected");
}

TEST(StatusHeaderViewTest, SignInFailedStopsTheSpinnerAndUpdateShowsTheError) {
    test::UiHarness ui(withNetwork());
    Fixture f(ui);
    f.banner->onEvent(std::make_shared<SignInStartedEvent>(false));
    EXPECT_EQ(f.banner->labelTitle->text, text("status_channel_connecting"));
    EXPECT_TRUE(f.banner->spinner->isAnimating());
    f.expectOneOfSpinnerAndIcon();
    ui.saveScreen("status_header_connecting");
    f.startSignIn("wrong");
    ASSERT_TRUE(f.until(EVENT_SIGN_IN_FAILED));
    EXPECT_FALSE(f.watch->last(EVENT_SIGN_IN_FAILED)->spinner);
    f.expectOneOfSpinnerAndIcon();
    int code = Tovik::getClient()->lastErrorCode();
    ASSERT_NE(code, CLIENT_ERROR_NONE);
    f.banner->update();
    auto error = Tovik::getClient()->lastErrorEvent();
    std::string title = error->errorText().empty() ? LanguageManager::getErrorString(code) : error->errorText();
    EXPECT_EQ(f.banner->labelTitle->text, title);
    EXPECT_EQ(f.banner->imageStatus->image, ThemeSettings::imageNamed("statuserror.png"));
    ui.saveScreen("status_header_error");
}

TEST(StatusHeaderViewTest, AHotspotErrorOffersTheCheckPageWithANewNumberEachPress) {
    test::UiHarness ui(withNetwork());
    Fixture f(ui);
    kit::ui::UrlOpener::clearRecord();
    // As the hub reports it: the last error, then the event on the bus.
    auto hotspot = ErrorEvent::initWithError(CLIENT_ERROR_HOTSPOT_LOGIN_NEEDED);
    Tovik::getClient()->setLastErrorEvent(hotspot);
    Tovik::getClient()->sendEvent(hotspot);
    ASSERT_TRUE(f.until(EVENT_ERROR));
    EXPECT_EQ(f.banner->labelTitle->text, text("status_offline"));
    EXPECT_EQ(f.banner->labelDetail->text, text("hotspot_login_required"));
    // The link follows the texts shown before the next update.
    EXPECT_TRUE(f.banner->buttonUrl->hidden);
    f.banner->update();
    EXPECT_FALSE(f.banner->buttonUrl->hidden);
    EXPECT_EQ(f.banner->labelDetail->textColor, StatusHeaderView::linkColor());
    ui.saveScreen("status_header_hotspot");

    EXPECT_EQ(f.banner->labelDetail->text, text("hotspot_login_required"));
    ASSERT_TRUE(ui.tap(f.banner->buttonUrl));
    ASSERT_TRUE(ui.tap(f.banner->buttonUrl));
    const auto& opened = kit::ui::UrlOpener::openedURLs();
    ASSERT_EQ(opened.size(), 2u);
    const std::string prefix = "http://" + Deployment::get().mainWebDomain + "/check?";
    std::set<std::string> numbers;
    for (const auto& url : opened) {
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        std::string number = url.substr(prefix.size());
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << url;
        numbers.insert(number);
    }
    EXPECT_EQ(numbers.size(), 2u) << "a new random number each press";
}

TEST(StatusHeaderViewTest, BannedOpensTheTermsPage) {
    test::UiHarness ui;
    Fixture f(ui);
    kit::ui::UrlOpener::clearRecord();
    f.banner->labelTitle->text = text("error_banned");
    f.banner->onButtonUrl();
    f.banner->labelTitle->text = "something else";
    f.banner->labelDetail->text = "no link here";
    f.banner->onButtonUrl();
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs(), std::vector<std::string>{Constants::webUrl() + "/tos/"});
}

TEST(StatusHeaderViewTest, TheReconnectCountdownWithTheLoginServerStopped) {
    test::UiHarness ui(withNetwork());
    Fixture f(ui);
    ui.network()->loginServers().at(0).setDead(true);
    f.startSignIn("pw");
    // The countdown's first announcement counts down from its interval; the 0 that
    // ends a countdown shows the connecting texts instead.
    const std::string counting = text("reconnecting_in") + " ";
    const BannerWatch::Shown* shown = nullptr;
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        for (const auto& entry : f.watch->shown) {
            if (entry.type == EVENT_RECONNECT_COUNT_DOWN && entry.detail.rfind(counting, 0) == 0) shown = &entry;
        }
        return shown != nullptr;
    }, 15));
    auto appName = TovikClient::getCustomization()->appName();
    EXPECT_EQ(shown->title, SystemHelper::localize("info_cant_join", "%appname%", appName));
    EXPECT_EQ(shown->detail.rfind(text("reconnecting_in") + " ", 0), 0u) << shown->detail;
    EXPECT_NE(shown->detail.find(" " + text("seconds")), std::string::npos) << shown->detail;
    ui.saveScreen("status_header_countdown");
}

TEST(StatusHeaderViewTest, CountdownTexts) {
    test::UiHarness ui;
    Fixture f(ui);
    f.banner->reconnectCountdown(5);
    EXPECT_EQ(f.banner->labelDetail->text, text("reconnecting_in") + " 5 " + text("seconds"));
    struct Case {
        kit::net::Reachability::Status network;
        const char* title;
        const char* detail;
    };
    for (const Case& c : {Case{kit::net::Reachability::Status::NotReachable, "error_no_connection", "error_no_connection"},
                          Case{kit::net::Reachability::Status::WiFi, "status_channel_connecting", "hint_wait"}}) {
        kit::net::Reachability::setStatusForTesting(c.network);
        f.banner->reconnectCountdown(0);
        EXPECT_EQ(f.banner->labelTitle->text, text(c.title)) << c.title;
        EXPECT_EQ(f.banner->labelDetail->text, text(c.detail)) << c.title;
    }
    kit::net::Reachability::setStatusForTesting(std::nullopt);
}

TEST(StatusHeaderViewTest, AnErrorWhoseTextEqualsItsDetailShowsNoDetail) {
    test::UiHarness ui;
    Fixture f(ui);
    int code = CLIENT_ERROR_BANNED;
    auto same = ErrorEvent::initWithErrorAndErrorMessage(code, "", LanguageManager::getErrorDetailString(code));
    Tovik::getClient()->setLastErrorEvent(same);
    f.banner->update();
    EXPECT_EQ(f.banner->labelTitle->text, LanguageManager::getErrorDetailString(code));
    EXPECT_EQ(f.banner->labelDetail->text, "");
}

TEST(StatusHeaderViewTest, ASignOutDuringANewSignInChangesNothing) {
    test::UiHarness ui;
    Fixture f(ui);
    Tovik::getClient()->setSigningIn(true);
    f.banner->labelTitle->text = "kept";
    Tovik::getClient()->sendEvent(std::make_shared<SignOutCompletedEvent>(false, false));
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_RECONNECT_CANCELED));
    ASSERT_TRUE(f.until(EVENT_RECONNECT_CANCELED));
    EXPECT_EQ(f.banner->labelTitle->text, "kept");
    // A sign-in cancelled event without a cancelled sign-in changes nothing either.
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_SIGN_IN_CANCELLED));
    ASSERT_TRUE(f.until(EVENT_SIGN_IN_CANCELLED));
    EXPECT_EQ(f.banner->labelTitle->text, "kept");
    Tovik::getClient()->setSigningIn(false);
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_RECONNECT_CANCELED));
    ui.pump();
    EXPECT_EQ(f.banner->labelTitle->text, text("status_offline"));
    EXPECT_EQ(f.banner->labelDetail->text, offlineText());
}

}  // namespace
}  // namespace tovik
