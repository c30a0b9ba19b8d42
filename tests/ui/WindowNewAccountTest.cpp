// tovik --window on a fresh home, as a new user tries it: from the welcome screen by mouse
// and keys to a new account on the test network, then through the left menu's accounts
// grid to a second account and back; an account set Offline, switched to, says why it
// stays signed out. Signing in with the e-mail address of two accounts offers both
// names, and the one clicked signs in.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationBar.h"
#include "hub/events/Event.h"
#include "kit/ui/ImageLoading.h"
#include "support/LocalHttpServer.h"
#include "kit/ui/NavigationController.h"
#include "signin/AccountManager.h"
#include "ui/account/AccountsGridView.h"
#include "ui/account/CreateAccountViewController.h"
#include "ui/account/ImageGridTableViewCell.h"
#include "ui/account/LogonUserSelectionViewController.h"
#include "ui/account/SignInViewController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/profile/UpdateUserInfoViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowNewAccountTest : public WindowProgramFixture {
protected:
    // ann signed in by the control, olive stored as an earlier sign-in leaves her: the
    // menu's deck once it shows, the pointer still; null when a step failed.
    std::shared_ptr<Slydeck> annWithOliveStored() {
        testnet::LoginAccount olive;
        olive.passwordHash = StringHelper::md5hex("olive12");
        olive.buddyList = R"({"clts":1,"contact_list":[]})";
        ui_->network()->loginServers().accounts()->add("olive", olive);
        signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
        if (HasFatalFailure()) return nullptr;
        AccountManager::storeWithPasswordHash("olive", StringHelper::md5hex("olive12"));
        AccountManager::saveAccountList();
        auto& app = TovikAppDelegate::sharedInstance();
        const auto deck = app.menuController();
        if (!pumpUntil([&] { return app.window()->rootViewController() == deck; })) return nullptr;
        waitForPointer();
        return HasFatalFailure() ? nullptr : deck;
    }
    // The grid's tile that names the account; null when none shows.
    const ImageGridTableViewCell::Tile* tileOf(const std::string& username) const {
        for (const auto& cell : ui_->findAll<ImageGridTableViewCell>())
            for (const auto& tile : cell->tiles)
                if (cell->window() && !tile.view->hidden && tile.label->text == username) return &tile;
        return nullptr;
    }
    static bool stored(const std::string& username) {
        for (const auto& account : AccountManager::getAccountList())
            if (account->username() == username) return true;
        return false;
    }
};

TEST_F(WindowNewAccountTest, ANewUserSignsUpFromTheWelcomeScreenAndSwitchesAccountsThroughTheGrid) {
    auto& app = TovikAppDelegate::sharedInstance();
    testnet::LoginAccount second;
    second.passwordHash = StringHelper::md5hex("other12");
    second.buddyList = R"({"clts":1,"contact_list":[]})";
    ui_->network()->loginServers().accounts()->add("secondone", second);
    launchAtWelcome();
    if (HasFatalFailure()) return;
    // Only the application's window shows, as in tovik --window.
    ui_->window()->hidden = true;
    waitForPointer();
    ui_->saveScreen("window-welcome");

    ASSERT_TRUE(clickView(ui_->findByIdentifier("button_new_account"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<CreateAccountViewController>(app.navController()->topViewController()) != nullptr;
    }));
    const auto form = std::dynamic_pointer_cast<CreateAccountViewController>(app.navController()->topViewController());
    typeIntoRows(*form, {{0, "newperson"}, {1, "secret12"}, {2, "new@example.com"}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&] { return form->usernameValidatedByServer(); })) << "the server's name check";
    ui_->saveScreen("window-sign-up");
    ASSERT_TRUE(clickContinue()) << ui_->tree();
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << ui_->tree();
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "newperson");
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; })) << ui_->tree();

    // The new user's profile editor comes up over the menu; its skip row closes it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        return stack && std::dynamic_pointer_cast<UpdateUserInfoViewController>(stack->topViewController()) &&
               ui_->findByText(SystemHelper::localize("profile_skip_text")) != nullptr;
    })) << ui_->tree();
    pumpUntil([] { return false; }, 0.5);
    ASSERT_TRUE(clickView(ui_->findByText(SystemHelper::localize("profile_skip_text")))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return deck->presentedViewController() == nullptr;
    })) << ui_->tree();

    // The second account, stored as an earlier sign-in leaves it, is one tile of the grid away.
    AccountManager::storeWithPasswordHash("secondone", StringHelper::md5hex("other12"));
    const auto switchTo = [&](const std::string& name) {
        clickTileOfTheGrid(deck, name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pumpUntil(
            [&] {
                const auto& hub = Tovik::getClient();
                return AccountManager::getActiveAccount()->username() == name && hub->signedIn() && !hub->signingIn();
            },
            30))
            << ui_->tree();
    };
    switchTo("secondone");
    if (HasFatalFailure()) return;
    switchTo("newperson");
}


TEST_F(WindowNewAccountTest, AStoredAccountSetOfflineSaysSoWhenSwitchedToAndTheStatusRowSignsItIn) {
    testnet::LoginAccount olive;
    olive.passwordHash = StringHelper::md5hex("olive12");
    olive.buddyList = R"({"clts":1,"contact_list":[]})";
    ui_->network()->loginServers().accounts()->add("olive", olive);
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    // olive signed in on this device before and was set Offline there.
    AccountManager::storeWithPasswordHash("olive", StringHelper::md5hex("olive12"))->setOnlineStatus(0);
    AccountManager::saveAccountList();
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; })) << ui_->tree();
    waitForPointer();

    clickTileOfTheGrid(deck, "olive");
    if (HasFatalFailure()) return;
    const std::string told = SystemHelper::localize("toast_account_stays_offline", "%username%", "olive");
    ASSERT_TRUE(pumpUntil([&] {
        const auto& hub = Tovik::getClient();
        return AccountManager::getActiveAccount()->username() == "olive" && !hub->signedIn() && !hub->signingIn() &&
               !hub->signingOut() && ui_->toast() == told;
    })) << "the switch says why olive is not signed in: " << ui_->toast().value_or("no toast") << "\n"
        << ui_->tree();
    ui_->saveScreen("window-switched-to-an-offline-account");

    // As it says: the menu's status row, Available.
    if (!deck->leftVisible()) {
        ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    }
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("menu_change_status")); },
                           [&] { return centreOfText(SystemHelper::localize("status_available")).has_value(); }))
        << ui_->tree();
    click(*centreOfText(SystemHelper::localize("status_available")));
    EXPECT_TRUE(pumpUntil([] {
        const auto& hub = Tovik::getClient();
        return AccountManager::getActiveAccount()->username() == "olive" && hub->signedIn() && !hub->signingIn();
    })) << ui_->tree();
}

TEST_F(WindowNewAccountTest, TheEmailAddressOfTwoAccountsOffersBothNamesAndTheOneClickedSignsIn) {
    auto& app = TovikAppDelegate::sharedInstance();
    for (const char* name : {"pia", "piawork"}) {
        testnet::LoginAccount account;
        account.passwordHash = StringHelper::md5hex("secret12");
        account.email = "pia@example.com";
        account.buddyList = R"({"clts":1,"contact_list":[]})";
        ui_->network()->loginServers().accounts()->add(name, account);
    }
    const auto form = openSignInFromWelcome();
    if (!form) return;
    typeIntoRows(*form, {{0, "pia@example.com"}, {1, "secret12"}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(clickContinue()) << ui_->tree();

    std::shared_ptr<LogonUserSelectionViewController> choice;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        choice = std::dynamic_pointer_cast<LogonUserSelectionViewController>(app.navController()->topViewController());
        return choice && choice->tableUsers()->numberOfRowsInSection(0) == 2 && centreOfText("piawork");
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-sign-in-account-choice");
    ASSERT_TRUE(clickView(ui_->findByText("piawork"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << ui_->tree();
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "piawork");
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// In Edit, the red minus on a tile takes the click as the tile does: the question
// names that account, and Yes removes it.
TEST_F(WindowNewAccountTest, AClickOnATilesRedMinusInEditAsksToRemoveThatAccount) {
    const auto deck = annWithOliveStored();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    openTheGridShowing(deck, "olive");
    if (HasFatalFailure()) return;
    const auto grid = deck->leftViewController()->layout()->accountsGridView;
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(grid->buttonEdit()); }, [&] { return grid->deleteMode(); }))
        << ui_->tree();
    const ImageGridTableViewCell::Tile* olive = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (olive = tileOf("olive")) && !olive->imageDelete->hidden; })) << ui_->tree();
    ui_->saveScreen("window-accounts-grid-edit");
    const auto minus = centreOf(olive->imageDelete);
    ASSERT_TRUE(clickUntil([&] { return std::optional<kit::Point>(minus); },
                           [&] { return grid->currentAlertView() != nullptr; }))
        << "the click on the minus did nothing\n" << ui_->tree();
    EXPECT_NE(grid->currentAlertView()->message.find("olive"), std::string::npos) << grid->currentAlertView()->message;
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_yes")); },
                           [&] { return !stored("olive"); }))
        << ui_->tree();
    EXPECT_TRUE(stored("ann"));
}

// The menu's header shows the name and, under it, the custom status, apart.
TEST_F(WindowNewAccountTest, TheMenuHeaderShowsTheNameAndTheStatusUnderItApart) {
    const auto deck = annWithOliveStored();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    EXPECT_EQ(send({{"op", "customstatus"}, {"text", "On the road"}}).value("ok", false), true);
    ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    const auto& header = *deck->leftViewController()->layout();
    ASSERT_TRUE(pumpUntil([&] { return header.labelStatus->text == "On the road" && !header.labelStatus->hidden; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-menu-header-status");
    const kit::Rect name = inWindow(*header.labelUser);
    const kit::Rect status = inWindow(*header.labelStatus);
    EXPECT_LE(name.y() + name.height(), status.y()) << "the name ends above the status";
    EXPECT_TRUE(showsWhole(*header.labelUser));
    EXPECT_TRUE(showsWhole(*header.labelStatus));
}

// ann's picture still on its way to the menu's header and the grid when she switches
// to olive, who has none: once it comes, the header and olive's tile still show the
// placeholder, not ann's picture.
TEST_F(WindowNewAccountTest, AfterASwitchTheMenuHeaderShowsTheNewAccountsPictureNotTheLastOnes) {
    const auto deck = annWithOliveStored();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    // ann's picture, served by a page that holds its answer back.
    test::LocalHttpServer pictures;
    std::atomic<int> served{0};
    const auto jpeg = kit::Image::filled({60, 60}, kit::Color::rgb255(200, 40, 40))->jpegData();
    pictures.server().Get("/ann/thumb.jpg", [&](const httplib::Request&, httplib::Response& response) {
        pictures.held().hold();
        response.set_content(std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
        ++served;
    });
    auto anns = UserProfile::initWithContactName("ann");
    anns->setPictureThumbnailUrl(pictures.url("/ann/thumb.jpg"));
    Tovik::getProfileList()->addProfile(anns, false);
    // The profile's arrival told, the header asks for it with the next status.
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_PROFILELIST_UPATED));
    EXPECT_EQ(send({{"op", "status"}, {"status", 2}}).value("ok", false), true);
    const auto& header = *deck->leftViewController()->layout();
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    ASSERT_TRUE(pumpUntil([&] { return kit::ui::ImageLoading::isLoading(*header.imageProfile); }))
        << "the header asks for ann's picture";

    clickTileOfTheGrid(deck, "olive");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([] {
        const auto& hub = Tovik::getClient();
        return AccountManager::getActiveAccount()->username() == "olive" && hub->signedIn() && !hub->signingIn();
    })) << ui_->tree();
    // The sign-in's own screen change has settled before the menu is opened again.
    settle();
    ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return header.labelUser->text == "olive" && deck->leftVisible(); })) << ui_->tree();
    openTheGridShowing(deck, "olive");
    if (HasFatalFailure()) return;
    // ann's picture comes; what was still asked for it has its answer.
    pictures.held().release();
    const auto* olive = tileOf("olive");
    ASSERT_NE(olive, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        return served > 0 && !kit::ui::ImageLoading::isLoading(*header.imageProfile) &&
               !kit::ui::ImageLoading::isLoading(*olive->image);
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-accounts-grid-after-a-switch");
    EXPECT_EQ(header.imageProfile->image, placeholder) << "olive has no picture";
    EXPECT_EQ(olive->image->image, placeholder) << "olive's tile";
}

}  // namespace
}  // namespace tovik
