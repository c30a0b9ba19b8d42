// The selection list in the client's window, as a person opens it with the mouse:
// from the left menu's status row and from the options' talk button row it shows
// in its stack's bar the title its opener gave it, and from the text-alert
// composer of a channel the recipients list shows that bar, with its title and
// its way back, although the composer hides the bar for one of its own.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/SmartSupernode.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/SettingsPttButtonViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowSelectionTitleTest : public WindowProgramFixture {
protected:
    // The stack's top is a shown selection list; saved as the name.
    testing::AssertionResult showsSelection(const kit::ui::NavigationController& stack, const char* saved) {
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            const auto top = std::dynamic_pointer_cast<SelectionViewController>(stack.topViewController());
            return top && top->isVisible() && !stack.isTransitioning();
        });
        if (!shown) return testing::AssertionFailure() << "no selection list\n" << ui_->tree();
        settle();
        ui_->saveScreen(saved);
        return testing::AssertionSuccess();
    }
    // A click on the screen's left bar button, a view of its own or drawn by the bar.
    bool clickLeftButtonOf(const kit::ui::NavigationController& stack, const kit::ui::ViewController& screen) {
        const auto left = screen.navigationItem()->leftBarButtonItem();
        if (!left) return false;
        if (left->customView) return clickView(left->customView);
        const auto at = centreOfBarButton(*stack.navigationBar(),
                                          [&](const kit::ui::BarButtonItem& item) { return &item == left.get(); });
        if (at) click(*at);
        return at.has_value();
    }
};

TEST_F(WindowSelectionTitleTest, ASelectionListShowsTheTitleItsOpenerGaveIt) {
    struct Case {
        const char* opened;
        // Opens the list by clicks: the stack it shows in, or null.
        std::function<std::shared_ptr<kit::ui::NavigationController>()> open;
        const char* titleKey;
    };
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] { return deck->rootViewController() != nullptr; })) << ui_->tree();
    waitForPointer();
    const Case cases[] = {
        {"window-selection-status",
         [this, &deck]() -> std::shared_ptr<kit::ui::NavigationController> {
             if (!revealMenu(deck)) return nullptr;
             std::shared_ptr<kit::ui::NavigationController> stack;
             clickUntil(
                 [&]() -> std::optional<kit::Point> {
                     return centreOfText(SystemHelper::localize("menu_change_status"));
                 },
                 [&] {
                     stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
                     return stack != nullptr;
                 });
             return stack;
         },
         "menu_change_status"},
        {"window-selection-talk-button",
         [this, &deck]() -> std::shared_ptr<kit::ui::NavigationController> {
             const auto stack = optionsFromTheMenu(deck);
             if (!stack || !pushedByRow<SettingsPttButtonViewController>(stack, "title_ptt_button")) return nullptr;
             clickTextFor<SelectionViewController>(*stack, SystemHelper::localize("ptt_button_lock"));
             return stack;
         },
         "ptt_button_lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        const auto stack = c.open();
        ASSERT_NE(stack, nullptr) << ui_->tree();
        ASSERT_TRUE(showsSelection(*stack, c.opened));
        EXPECT_EQ(stack->navigationBar()->shownTitle(), SystemHelper::localize(c.titleKey));
        // Its left button (cancel, or back) closes it again for the next case.
        const auto selection = std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController());
        ASSERT_TRUE(clickLeftButtonOf(*stack, *selection)) << ui_->tree();
        ASSERT_TRUE(pumpUntil([&] {
            kit::Clock::advance(0.1);
            const bool gone = deck->presentedViewController() != stack || stack->topViewController() != selection;
            return gone && !stack->isTransitioning();
        }, 5)) << ui_->tree();
    }
}

TEST_F(WindowSelectionTitleTest, TheAlertRecipientsListShowsItsBarWithTitleAndBack) {
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    const auto location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    ui_->network()->loginServers().channels()->add("news", {});
    const auto [deck, talk, news] =
        olgasTalkScreenOf(*location, *keys, [](Channel& channel) { channel.setIsEnabled(true); });
    if (!talk) return;
    waitForPointer();

    // The alert button opens the composer in a stack of its own.
    std::shared_ptr<kit::ui::NavigationController> stack;
    std::shared_ptr<AlertMessageViewController> composer;
    ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(talk->layout()->buttonAlert); },
                           [&] {
                               kit::Clock::advance(0.1);
                               stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(
                                   deck->presentedViewController());
                               composer = stack ? std::dynamic_pointer_cast<AlertMessageViewController>(
                                                      stack->topViewController())
                                                : nullptr;
                               return composer && composer->isVisible();
                           }))
        << ui_->tree();
    settle();
    ASSERT_TRUE(stack->isNavigationBarHidden()) << "the composer shows a bar of its own";

    // Its recipients row opens the list, under the stack's bar with the title and a way back.
    const auto recipients = SystemHelper::localize("ch_alert_recipients");
    ASSERT_NE(clickTextFor<SelectionViewController>(*stack, recipients), nullptr) << ui_->tree();
    ASSERT_TRUE(showsSelection(*stack, "window-alert-recipients"));
    const auto& bar = stack->navigationBar();
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_NE(bar->window(), nullptr);
    EXPECT_EQ(bar->shownTitle(), recipients);
    const auto selection = std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController());
    // Back (which answers, as the list is to be done) returns to the composer and its own bar.
    ASSERT_TRUE(clickLeftButtonOf(*stack, *selection)) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == composer && composer->isVisible();
    })) << ui_->tree();
    EXPECT_TRUE(stack->isNavigationBarHidden());
}

}  // namespace
}  // namespace tovik
