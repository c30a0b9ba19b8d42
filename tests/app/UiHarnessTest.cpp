#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/TovikAppDelegate.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "testnet/TestNetwork.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"
#include "support/EventTypes.h"

namespace tovik::kit::ui {
namespace {

// A screen with a field and a button that shows an alert with what was typed, and a
// button that opens a second screen.
class Composer : public ViewController, public AlertViewDelegate {
public:
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<Button> send = std::make_shared<Button>();
    std::shared_ptr<Button> more = std::make_shared<Button>();
    std::string answered;

protected:
    void viewDidLoad() override {
        navigationItem()->title = "Compose";
        // Without a background the screen shows the black behind the window, where the
        // field's black text and the buttons' tint could not be read.
        view()->backgroundColor = Color::whiteColor();
        field->setFrame({20, 20, 280, 30});
        field->placeholder = "message";
        send->setFrame({20, 70, 100, 40});
        send->setTitle("Send", ControlState::Normal);
        send->accessibilityIdentifier = "button_send";
        more->setFrame({200, 70, 100, 40});
        more->setTitle("More", ControlState::Normal);
        view()->addSubview(field);
        view()->addSubview(send);
        view()->addSubview(more);
        send->addTarget(
            [this] {
                auto self = std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this());
                AlertView::make("Sent", field->text, self, "OK", {"Again"})->show();
            },
            ControlEvent::TouchUpInside);
        more->addTarget([this] { navigationController()->pushViewController(std::make_shared<ViewController>(), true); },
                        ControlEvent::TouchUpInside);
    }
    void clickedButtonAtIndex(AlertView& alert, int index) override { answered = alert.buttonTitleAtIndex(index); }
};

TEST(UiHarnessTest, APersonTypesSendsAnswersAndGoesBack) {
    test::UiHarness ui({{{375, 667}, 2, false, {}}});
    EXPECT_EQ(Screen::bounds().size, (Size{375, 667}));
    auto nav = std::make_shared<NavigationController>();
    auto composer = std::make_shared<Composer>();
    nav->pushViewController(composer);
    ui.setRootViewController(nav);

    EXPECT_FALSE(ui.type("nothing has the keys"));
    ASSERT_TRUE(ui.tap(ui.findByText("message")));
    EXPECT_TRUE(composer->field->isFirstResponder());
    EXPECT_TRUE(ui.type("hello"));
    EXPECT_EQ(ui.findByText("hello"), composer->field);

    ASSERT_TRUE(ui.tap(ui.findByIdentifier("button_send")));
    auto alert = std::dynamic_pointer_cast<AlertView>(ui.visibleAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "hello");
    // The alert lies over the screen: the button under it takes no tap.
    EXPECT_FALSE(ui.tap(composer->send));
    EXPECT_FALSE(ui.tapAlertButton("Later"));
    EXPECT_TRUE(ui.tapAlertButton("Again"));
    EXPECT_EQ(composer->answered, "Again");
    EXPECT_EQ(ui.visibleAlert(), nullptr);

    ASSERT_TRUE(ui.tapText("More"));
    ui.advance(NavigationController::kTransitionSeconds);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(ui.findByText("More"), nullptr);  // the first screen is gone from the tree
    EXPECT_TRUE(ui.tapBarButton(nav, "Compose"));
    EXPECT_EQ(nav->topViewController(), composer);
    EXPECT_TRUE(composer->isVisible());

    // A spinner counts as busy only while it turns and shows.
    auto spinner = std::make_shared<ActivityIndicatorView>();
    composer->view()->addSubview(spinner);
    EXPECT_FALSE(ui.isBusy());
    spinner->startAnimating();
    EXPECT_TRUE(ui.isBusy());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->hidden);
    EXPECT_FALSE(ui.isBusy());

    auto shot = ui.screenshot();
    EXPECT_EQ(shot->pixelWidth(), 750);
    EXPECT_NE(ui.tree().find("title=\"Send\""), std::string::npos);

    // A kept screen is the same picture, read back from its file.
    auto saved = kit::Image::fromFile(ui.saveScreen("UiHarnessTest.composer"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), shot->pixelWidth());
    EXPECT_EQ(saved->pixelAtPoint({5, 5}), shot->pixelAtPoint({5, 5}));
}

// A screen that registers its visible-screen code as it appears.
class CodedScreen : public ViewController {
public:
    CodedScreen(std::string name, int code) : code_(code) { navigationItem()->title = std::move(name); }

protected:
    void viewDidAppear(bool) override { Tovik::setVisibleScreen(code_); }

private:
    int code_;
};

TEST(UiHarnessTest, ReadsStacksBarsTabsToastsAndTheVisibleScreen) {
    test::UiHarness ui;
    auto contacts = std::make_shared<NavigationController>();
    contacts->tabBarItem()->title = "Contacts";
    contacts->pushViewController(std::make_shared<CodedScreen>("Contacts", 16));
    auto recents = std::make_shared<NavigationController>();
    recents->tabBarItem()->title = "Recents";
    recents->pushViewController(std::make_shared<CodedScreen>("Recents", 29));
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({contacts, recents});
    ui.setRootViewController(tabs);

    EXPECT_EQ(ui.tabTitles(*tabs), (std::vector<std::string>{"Contacts", "Recents"}));
    EXPECT_EQ(ui.visibleScreen(), 16);
    EXPECT_EQ(ui.visibleScreenName(), "CONTACTS");
    EXPECT_EQ(ui.barTitle(*contacts), "Contacts");
    EXPECT_TRUE(ui.barButtons(*contacts).empty());

    auto details = std::make_shared<CodedScreen>("Details", 14);
    details->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("Edit", BarButtonItem::Style::Plain, [] {}));
    contacts->pushViewController(details, true);
    ui.advance(NavigationController::kTransitionSeconds);
    EXPECT_EQ(ui.stack(*contacts), (std::vector<std::string>{"Contacts", "Details"}));
    EXPECT_EQ(ui.barTitle(*contacts), "Details");
    EXPECT_EQ(ui.barButtons(*contacts), (std::vector<std::string>{"Contacts", "Edit"}));
    EXPECT_EQ(ui.visibleScreen(), 14);

    tabs->setSelectedIndex(1);
    ui.pump();
    EXPECT_EQ(ui.visibleScreen(), 29);

    EXPECT_EQ(ui.toast(), std::nullopt);
    TovikAppDelegate::sharedInstance().showToastMessage("Ann is online");
    ui.pump();
    EXPECT_EQ(ui.toast(), "Ann is online");
    TovikAppDelegate::sharedInstance().clearToastMessage();
    ui.pump();
    EXPECT_EQ(ui.toast(), std::nullopt);
}

TEST(UiHarnessTest, TheEditionIsTheSetupsChoice) {
    for (bool enterprise : {true, false}) {
        test::UiHarness::Setup setup;
        setup.enterprise = enterprise;
        test::UiHarness ui(setup);
        EXPECT_EQ(Version::isMesh(), enterprise);
    }
}

TEST(UiHarnessTest, SignsInThroughTheNetworkInTheProcess) {
    test::UiHarness::Setup setup;
    setup.network = true;
    test::UiHarness ui(setup);
    ASSERT_NE(ui.network(), nullptr);
    const auto events = std::make_shared<test::EventTypes>();
    Tovik::getClient()->addListener(events);
    ASSERT_TRUE(ui.signIn("ann", "secret", R"({"clts":5,"contact_list":[{"name":"bob"}]})"));
    EXPECT_TRUE(Tovik::getClient()->signedIn());
    // The hub's sign-in step has ended, so nothing of it sets the edition after a test.
    const auto types = events->types.values();
    EXPECT_NE(std::find(types.begin(), types.end(), EVENT_SIGN_IN_COMPLETED), types.end());
    const auto records = ui.network()->records();
    EXPECT_EQ(records["logons"].at(0).get<int>(), 1);
    EXPECT_EQ(records.value("subscribes", 0), 1);
}

}  // namespace
}  // namespace tovik::kit::ui
