// The custom status screen: what its field holds when it closes becomes the status.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "harness/UiHarness.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChangePasswordViewController.h"
#include "ui/settings/CustomStatusViewController.h"

namespace tovik {
namespace {

// Counts the closings reported to the delegate, so a test can tell one report from none or
// several.
struct Closings : CustomStatusViewControllerDelegate {
    void customStatusViewController(CustomStatusViewController&) override { ++count; }
    int count = 0;
};

std::string storedText() {
    const auto& config = *TovikConfig::get()->getConfig();
    const auto it = config.find(TovikConfigKeys::cScustomstatustext());
    return it != config.end() && it->is_string() ? it->get<std::string>() : std::string("<none>");
}

struct StatusFixture {
    // The status is set before the screen is made, so the field opens with it. An empty `current`
    // does not clear anything: the client keeps the text it has, which lets a second fixture open
    // on the result of the first.
    explicit StatusFixture(test::UiHarness& ui, const std::string& current) : ui(ui) {
        registerCommonNibs();
        if (!current.empty()) Tovik::getClient()->setCustomStatusText(current);
        screen = std::make_shared<CustomStatusViewController>();
        screen->setDelegate(closings);
        navigation = SafeNavigationController::initWithRootViewController(screen);
        ui.setRootViewController(navigation);
        ui.pump();
    }
    // Taps Done and tells whether the button could be tapped; the effects on the status are for
    // the test to check.
    bool done() { return ui.tapBarButton(navigation, SystemHelper::localize("button_done")); }

    test::UiHarness& ui;
    std::shared_ptr<Closings> closings = std::make_shared<Closings>();
    std::shared_ptr<CustomStatusViewController> screen;
    std::shared_ptr<SafeNavigationController> navigation;
};

TEST(CustomStatusTest, ClearThenDoneEmptiesTheStatus) {
    test::UiHarness ui;
    StatusFixture s(ui, "out for lunch");
    EXPECT_EQ(s.screen->textCustomStatus->text, "out for lunch");
    EXPECT_EQ(ui.visibleScreen(), CustomStatusViewController::kVisibleScreenCode);
    ui.saveScreen("custom_status");
    ASSERT_TRUE(ui.tap(s.screen->buttonClear));
    EXPECT_EQ(s.screen->textCustomStatus->text, "");
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "out for lunch") << "nothing is sent before closing";
    ASSERT_TRUE(s.done());
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "");
    EXPECT_EQ(storedText(), "");
    EXPECT_EQ(s.closings->count, 1);
}

TEST(CustomStatusTest, LinesBecomeOneLineAndAnUnchangedTextStoresNothing) {
    test::UiHarness ui;
    StatusFixture s(ui, "");
    // The two breaks differ on purpose: the line feed becomes a space, while the carriage return
    // stays as it is.
    s.screen->textCustomStatus->text = "first\nsecond\rthird";
    ASSERT_TRUE(s.done());
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "first second\rthird");
    EXPECT_EQ(storedText(), "first second\rthird");

    // The stored value is set apart so that a store would show.
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cScustomstatustext()] = "untouched";
    StatusFixture again(ui, "");
    EXPECT_EQ(again.screen->textCustomStatus->text, "first second\rthird");
    ASSERT_TRUE(again.screen->textCustomStatus->becomeFirstResponder());
    // The return key closes the screen just as Done does, but the field must have the focus to
    // receive it.
    ASSERT_TRUE(ui.pressReturn());
    EXPECT_EQ(again.closings->count, 1);
    // The text equals the client's status, so closing must leave the marker in the configuration
    // alone.
    EXPECT_EQ(storedText(), "untouched");
}

TEST(CustomStatusTest, ChangingThePasswordKeepsTheEditedText) {
    test::UiHarness ui;
    StatusFixture s(ui, "busy");
    s.screen->textCustomStatus->text = "edited";
    ASSERT_TRUE(ui.tap(s.screen->buttonPassword));
    // Gives the animated push a second to finish before the top controller is looked at.
    ui.advance(1);
    ASSERT_NE(std::dynamic_pointer_cast<ChangePasswordViewController>(s.navigation->topViewController()), nullptr);
    s.navigation->popViewControllerAnimated(false);
    ui.advance(1);
    EXPECT_EQ(s.screen->textCustomStatus->text, "edited");
    // Being covered by another screen is not closing, so the edited text stays in the field and
    // the client keeps the old status.
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "busy");
}

}  // namespace
}  // namespace tovik
