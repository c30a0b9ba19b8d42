#pragma once

// The left menu as the application shows it: alice signed in on the network in
// the process (bob in her list), the shell's side-menu container in the harness's
// window with the menu loaded and its cells filled. The shell's automatic sign-in
// is only counted, so that an account switch can be followed step by step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/TovikAppDelegate.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"

namespace tovik::test {

class LeftMenuFixture : public ::testing::Test {
protected:
    static constexpr const char* kAliceContacts = R"({"clts":5,"contact_list":[{"name":"bob"}]})";

    void start(kit::Size screen = {320, 568}) {
        central = kit::bluetooth::FakeCentral::install();
        UiHarness::Setup setup;
        setup.network = true;
        setup.screen = screen;
        ui = std::make_unique<UiHarness>(setup);
        registerCommonNibs();
        app().setAutoSignIn([this] { ++autoSignIns; });
        ASSERT_TRUE(ui->signIn("alice", "secret", kAliceContacts));
        deck = app().menuController();
        ui->setRootViewController(deck);
        ui->pump();
        menu = deck->leftViewController();
        ASSERT_NE(menu, nullptr);
        openMenu();
        // The cells are filled a second after the menu loaded.
        ui->advance(LeftNavigationViewController::kLoadCellsDelaySeconds);
        openMenu();
    }

    static TovikAppDelegate& app() { return TovikAppDelegate::sharedInstance(); }
    static const std::shared_ptr<TovikClient>& hub() { return Tovik::getClient(); }

    void openMenu() {
        deck->showLeftController(false);
        ui->advance(Slydeck::kSlideSeconds);
    }
    void closeMenu() {
        deck->showRootController(false);
        ui->advance(Slydeck::kSlideSeconds);
    }
    std::shared_ptr<kit::ui::ViewController> rootTop() const {
        auto stack = deck->rootViewController();
        return stack ? stack->topViewController() : nullptr;
    }
    // The top screen of the navigation stack the container presents, as a T.
    template <class T>
    std::shared_ptr<T> presented() const {
        auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        return stack ? std::dynamic_pointer_cast<T>(stack->topViewController()) : nullptr;
    }
    // Pumps (moving the clock on a little) until done; false after the bound.
    bool waitFor(const std::function<bool()>& done) {
        return eventually([&] {
            ui->advance(0.1);
            return done();
        }, 30.0);
    }
    // Until the hub has signed out and the menu has heard it, so that the hub's
    // sign-out has ended on every thread.
    bool signOutAndWait() {
        hub()->signOut();
        return waitFor([this] { return hub()->signedOut() && menu->previousAccount() != nullptr; });
    }
    // The centre of the row in the window's coordinates.
    kit::Point rowCentre(int section, int64_t row) const {
        const auto& table = menu->layout()->leftNavigation;
        const auto rect = table->convertRectToView(table->rectForRowAtIndexPath({section, row}), nullptr);
        return {rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    }
    std::vector<int> rowTypes(int section) const {
        std::vector<int> types;
        for (const auto& entry : menu->items(section)) types.push_back(entry->rowType);
        return types;
    }

    std::shared_ptr<kit::bluetooth::FakeCentral> central;
    std::unique_ptr<UiHarness> ui;
    std::shared_ptr<Slydeck> deck;
    std::shared_ptr<LeftNavigationViewController> menu;
    int autoSignIns = 0;
};

}  // namespace tovik::test
