// Switching accounts from the left menu's grid with two stored accounts, alice
// signed in on the network and carol stored beside her.
#include <gtest/gtest.h>

#include "LeftMenuFixture.h"
#include "foundation/StringHelper.h"
#include "kit/ui/NotificationCenter.h"
#include "signin/AccountManager.h"
#include "kit/ui/Window.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {
namespace {

// Holds both accounts so that the tests can compare pointers, and counts the switch notices that
// name this menu as their sender.
class LeftNavigationAccountsTest : public test::LeftMenuFixture {
protected:
    void SetUp() override {
        start();
        // A fatal failure inside start() returns only from start(), so SetUp must leave by itself
        // before it touches the accounts and the menu.
        if (HasFatalFailure()) return;
        carol = AccountManager::storeWithPasswordHash("carol", StringHelper::md5hex("pw"));
        alice = AccountManager::getActiveAccount();
        // Storing carol must not make her active: the tests below start from alice as the active
        // account.
        ASSERT_EQ(alice->username(), "alice");
        switchNotices = kit::ui::NotificationCenter::defaultCenter().addObserver(
            Tovik::accountSwitchNotifyName(), [this](const kit::ui::Notification& notice) {
                // The pointer form of any_cast gives null for another payload type instead of
                // throwing. The type has to match exactly, so a sender counts only when it was
                // posted as a ViewController pointer.
                const auto* sender = std::any_cast<std::shared_ptr<kit::ui::ViewController>>(&notice.payload);
                if (sender && *sender == menu) ++switchesPosted;
            });
    }
    // The observer captures this, so it has to go before the fixture does.
    void TearDown() override { kit::ui::NotificationCenter::defaultCenter().removeObserver(switchNotices); }
    AccountsGridView& grid() const { return *menu->layout()->accountsGridView; }
    // Calls the menu's delegate method as the grid would, with no tap on a cell, and lets one grid
    // step pass so that the closing animation is done.
    void pick(int action, const std::shared_ptr<AccountEntry>& account) {
        menu->accountsGridView(grid(), action, account);
        ui->advance(LeftNavigationViewController::kGridSeconds);
    }
    std::string active() const { return AccountManager::getActiveAccount()->username(); }

    std::shared_ptr<AccountEntry> alice;
    std::shared_ptr<AccountEntry> carol;
    kit::ui::NotificationCenter::ObserverId switchNotices = 0;
    int switchesPosted = 0;
};

TEST_F(LeftNavigationAccountsTest, TheGridOpensOverTheMenuAndPickingTheActiveAccountOnlyClosesIt) {
    menu->onButtonAccounts();
    // The drop, then the bounce's two steps.
    for (int step = 0; step < 3; ++step) ui->advance(LeftNavigationViewController::kGridSeconds);
    EXPECT_TRUE(menu->gridOpen());
    EXPECT_EQ(grid().superview(), menu->layout()->transparentView);
    EXPECT_TRUE(menu->layout()->transparentView->userInteractionEnabled);
    EXPECT_DOUBLE_EQ(grid().frame().y(), 0);

    pick(AccountsGridActionSwitch, alice);
    EXPECT_FALSE(menu->gridOpen());
    EXPECT_EQ(grid().superview(), nullptr);
    EXPECT_FALSE(menu->layout()->transparentView->userInteractionEnabled);
    // The extra second gives a sign-out time to begin, so that the checks for none mean something.
    ui->advance(1);
    EXPECT_TRUE(hub()->signedIn()) << "no sign-out";
    EXPECT_EQ(menu->pendingSwitchAccount(), nullptr);
    EXPECT_EQ(autoSignIns, 0);
}

// With the hub already signed out there is nothing to wait for, so the pick decides at once:
// stored status 1 gives one automatic sign-in, 0 gives none, and alice stays active both times.
TEST_F(LeftNavigationAccountsTest, TheActiveAccountPickedSignedOutSignsInByItsStoredStatus) {
    ASSERT_TRUE(signOutAndWait());
    for (const int status : {1, 0}) {
        autoSignIns = 0;
        alice->setOnlineStatus(status);
        pick(AccountsGridActionSwitch, alice);
        EXPECT_EQ(autoSignIns, status != 0 ? 1 : 0) << status;
        EXPECT_EQ(active(), "alice");
    }
}

TEST_F(LeftNavigationAccountsTest, AnotherAccountSignsOutFirstThenTakesOverAndIsAnnounced) {
    app().setLastActiveScreen(13);
    // The hub is still signed in as alice, so carol is only kept as pending. The end of the
    // sign-out makes her active and clears the pending account, which is why a null there serves
    // as the sign of a finished switch.
    pick(AccountsGridActionSwitch, carol);
    EXPECT_EQ(menu->pendingSwitchAccount(), carol);
    EXPECT_EQ(active(), "alice") << "not before the sign-out";
    ASSERT_TRUE(waitFor([this] { return menu->pendingSwitchAccount() == nullptr; }));
    EXPECT_EQ(active(), "carol");
    EXPECT_EQ(autoSignIns, 1) << "carol's stored status is online";
    EXPECT_EQ(switchesPosted, 1);
    EXPECT_EQ(menu->previousAccount()->username(), "alice");

    // carol's own first sign-in with the menu open: a different account than before,
    // so the default root screen is chosen again (the channels, as last shown).
    openMenu();
    ASSERT_TRUE(ui->signIn("carol", "pw"));
    EXPECT_TRUE(waitFor([this] { return std::dynamic_pointer_cast<ChannelViewController>(rootTop()) != nullptr; }))
        << ui->tree();
}

TEST_F(LeftNavigationAccountsTest, APickDuringASignOutWaitsForItsEnd) {
    ASSERT_TRUE(signOutAndWait());
    // Only the flag is set, with no sign-out running, so nothing ends the wait before the test
    // sends the completed event itself.
    hub()->setSigningOut(true);
    pick(AccountsGridActionSwitch, carol);
    EXPECT_EQ(menu->pendingSwitchAccount(), carol);
    EXPECT_EQ(active(), "alice");
    hub()->setSigningOut(false);
    menu->onEvent(Event::initWithType(EVENT_SIGN_OUT_COMPLETED));
    EXPECT_EQ(active(), "carol");
    EXPECT_EQ(menu->pendingSwitchAccount(), nullptr);
    EXPECT_EQ(switchesPosted, 1);
}

class RemovedActiveAccountTest : public LeftNavigationAccountsTest, public ::testing::WithParamInterface<int> {};

// Only 1 leads to a sign-in. Status 2 is nonzero and still gives none, though carol becomes active
// and the switch is announced in all three cases.
TEST_P(RemovedActiveAccountTest, TheNextAccountSignsInOnlyWhenStoredOnline) {
    const int status = GetParam();
    carol->setOnlineStatus(status);
    // The grid has removed alice and asked the hub to sign out.
    AccountManager::removeAccount(alice);
    pick(AccountsGridActionActiveRemoved, carol);
    // carol waits in nextActiveAccount() here and takes over when the sign-out below is done.
    EXPECT_EQ(menu->nextActiveAccount(), carol);
    hub()->signOut();
    ASSERT_TRUE(waitFor([this] { return menu->nextActiveAccount() == nullptr; }));
    EXPECT_EQ(active(), "carol");
    EXPECT_EQ(autoSignIns, status == 1 ? 1 : 0);
    EXPECT_EQ(switchesPosted, 1);
}

INSTANTIATE_TEST_SUITE_P(StoredStatus, RemovedActiveAccountTest, ::testing::Values(1, 2, 0));

TEST_F(LeftNavigationAccountsTest, RemovingTheLastAccountShowsTheWelcomeScreen) {
    for (const auto& account : AccountManager::getAccountList()) AccountManager::removeAccount(account);
    // No account is left to hand over, so null is passed, and the menu holds no next account
    // afterwards.
    pick(AccountsGridActionActiveRemoved, nullptr);
    EXPECT_EQ(app().window()->rootViewController(), app().navController());
    EXPECT_EQ(menu->nextActiveAccount(), nullptr);
}

TEST_F(LeftNavigationAccountsTest, ANewAccountMeetsTheProfileEditorWithSkipAfterItsFirstSignIn) {
    auto dave = std::make_shared<AccountEntry>("dave", StringHelper::md5hex("pw"), "", false);
    AccountManager::addAccount(dave);
    pick(AccountsGridActionCreated, dave);
    // The pick sets this flag, it outlives the sign-out and the account switch, and it is down
    // again once the editor is up.
    EXPECT_TRUE(menu->updateNewProfile());
    ASSERT_TRUE(waitFor([this] { return menu->pendingSwitchAccount() == nullptr; }));
    EXPECT_EQ(active(), "dave");
    EXPECT_EQ(autoSignIns, 1);
    EXPECT_EQ(deck->presentedViewController(), nullptr) << "not before the sign-in";

    ASSERT_TRUE(ui->signIn("dave", "pw"));
    ASSERT_TRUE(waitFor([this] { return presented<UpdateUserInfoViewController>() != nullptr; }));
    const auto editor = presented<UpdateUserInfoViewController>();
    EXPECT_TRUE(editor->showSkip());
    EXPECT_FALSE(editor->showCancel());
    EXPECT_FALSE(menu->updateNewProfile());
}

}  // namespace
}  // namespace tovik
