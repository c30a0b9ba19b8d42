// The accessor class's cases that need the top layer: the first operation with the
// application launched, and the history tab's badge on the history screens.
#include "hub/Tovik.h"

#include "app/Alerts.h"
#include "app/TovikAppDelegate.h"
#include "hub/TovikAccessorFixture.h"
#include "kit/app/Application.h"
#include "kit/storage/Keychain.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "ui/history/HistoryExViewController.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::kAccount;
using test::kService;
using test::TovikBadges;

TEST(TovikAccessor, AnyFirstOperationCreatesTheHubWithTheStoredDeviceId) {
    kit::storage::Keychain::standard().setItem(kService, kAccount, "0123456789abcdef0123456789abcdef");
    EXPECT_GE(Tovik::iOsMajorVersion(), 0);
    EXPECT_EQ(Tovik::getClient()->getDeviceId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Tovik::getClient(), Tovik::getClient());
    // The shell gives the hub its alerter as it launches.
    kit::Application::launch(TovikAppDelegate::sharedInstance().handle(), nlohmann::json::object(), false);
    EXPECT_NE(std::dynamic_pointer_cast<Alerts>(Tovik::getClient()->alerter()), nullptr)
        << "the application's alert sounds";
}

TEST_F(TovikBadges, TheHistoryTabCarriesTheContactsPendingCount) {
    auto first = std::make_shared<HistoryExViewController>();
    auto second = std::make_shared<HistoryExViewController>();
    auto plain = std::make_shared<kit::ui::ViewController>();
    auto emptyStack = std::make_shared<kit::ui::NavigationController>();
    auto stack = std::make_shared<kit::ui::NavigationController>();
    stack->pushViewController(plain, false);
    stack->pushViewController(first, false);
    auto later = std::make_shared<kit::ui::NavigationController>();
    later->pushViewController(second, false);
    auto tabs = std::make_shared<kit::ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<HistoryExViewController>(), emptyStack, stack, later});

    Tovik::setHistoryBadge(user, tabs);
    EXPECT_EQ(first->tabBarItem()->badgeValue, "4");
    EXPECT_EQ(second->tabBarItem()->badgeValue, std::nullopt);
    EXPECT_EQ(tabs->viewControllers()[0]->tabBarItem()->badgeValue, std::nullopt) << "not in a navigation stack";

    user->setPendingMessagesCount(0);
    Tovik::setHistoryBadge(user, tabs);
    EXPECT_EQ(first->tabBarItem()->badgeValue, std::nullopt);
}

}  // namespace
}  // namespace tovik
