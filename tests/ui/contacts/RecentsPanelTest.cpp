// The side menu's recents panel signed in on the test network: which rows it drops,
// its order, its taps, the events it follows on and off screen and the sign-in
// actions its layout may bind.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "kit/ui/Window.h"
#include "testnet/LoginServer.h"
#include "testnet/TestNetwork.h"
#include "ui/contacts/RecentsFixture.h"
#include "ui/contacts/RecentsSlideViewController.h"

namespace tovik {
namespace {

using test::RecentsFixture;

class RecentsPanel : public RecentsFixture {
protected:
    explicit RecentsPanel(bool enterprise = false) : RecentsFixture(enterprise) {}
    void SetUp() override {
        signIn();
        addRow(user("bob"));
        addRow(user("carol"));
    }
    void show() {
        ui->setRootViewController(panel);
        ui->pump();
    }
    void tapRow(int64_t row) {
        panel->didSelectRowAtIndexPath(*panel->tableRecents(), {0, row});
        ui->pump();
    }
    std::shared_ptr<RecentsSlideViewController> panel = std::make_shared<RecentsSlideViewController>();
};

TEST_F(RecentsPanel, AllStoredRowsRightAfterLoadThenTheTrendingNamesDropped) {
    // bob is also the name of a trending channel, and news a channel known only as one.
    list()->addTrendingChannel(Channel::initWithName("bob"));
    list()->addTrendingChannel(Channel::initWithName("news"));
    addRow(Channel::initWithName("news"));
    panel->view();
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"news", "carol", "bob"}));
    show();
    EXPECT_EQ(names(panel->rows()), std::vector<std::string>{"carol"});
    ui->saveScreen("recents-panel");
}

TEST_F(RecentsPanel, RowsWithoutADateComeLast) {
    show();
    {
        std::lock_guard lock(panel->rows()->lock);
        RecentEntry undated;
        undated.contact = user("dave");
        panel->rows()->rows.insert(panel->rows()->rows.begin(), undated);
    }
    panel->reloadData();
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"carol", "bob", "dave"}));
}

TEST_F(RecentsPanel, ATapSelectsTheContactInTheHubUnlessSigningIn) {
    show();
    hub()->setSigningIn(true);
    tapRow(1);
    ui->advance(1);
    EXPECT_EQ(hub()->activeContact(), nullptr) << "ignored while signing in";
    hub()->setSigningIn(false);
    tapRow(1);
    ASSERT_TRUE(test::eventually([&] {
        ui->advance(0.1);
        return hub()->activeContact() != nullptr;
    }, 10.0));
    EXPECT_EQ(hub()->activeContact()->name(), "bob");
    EXPECT_EQ(ui->window()->rootViewController(), panel) << "the panel pushes nothing";
}

TEST_F(RecentsPanel, OffScreenOnlySignInAndRecentsEventsRebuild) {
    show();
    ui->setRootViewController(std::make_shared<kit::ui::ViewController>());
    ui->pump();
    ASSERT_FALSE(panel->allEvents());
    addRow(user("dave"));
    send(EVENT_CONTACT_LIST_CHANGED);
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"carol", "bob"}));
    send(EVENT_LOAD_RECENTS);
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"dave", "carol", "bob"}));
}

TEST_F(RecentsPanel, TheRowBeingHeardIsFirstAndBusy) {
    show();
    hearing(user("bob"));
    EXPECT_EQ(names(panel->rows()).front(), "bob");
    ui->pump();
    const auto cell =
        std::dynamic_pointer_cast<RecentsBaseTableViewCell>(panel->tableRecents()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isBusy());
}

TEST_F(RecentsPanel, RetrySignInSignsTheStoredAccountInAgainAndCancelReconnectEndsTheCountdown) {
    // The application in place, as in the program: the panel's sign-in goes through it.
    TovikAppDelegate::sharedInstance();
    show();
    // Signed out, and with the login server gone the application's sign-in fails and
    // counts down to the next attempt.
    hub()->signOut();
    ASSERT_TRUE(delivered(EVENT_SIGN_OUT_COMPLETED));
    auto& login = ui->network()->loginServers().at(0);
    login.setDead(true);
    panel->retrySignIn();
    // The attempt counter goes up last, once the countdown's timer is armed.
    ASSERT_TRUE(test::eventually([&] {
        ui->pump();
        return hub()->isReconnecting() && hub()->reconnectsCounter() >= 1;
    }));

    panel->cancelReconnect();
    EXPECT_FALSE(hub()->isReconnecting());
    EXPECT_FALSE(hub()->hasReconnectTimer());
    EXPECT_EQ(hub()->reconnectsCounter(), 0);
    ASSERT_TRUE(delivered(EVENT_RECONNECT_CANCELED));

    login.setDead(false);
    panel->retrySignIn();
    ASSERT_TRUE(delivered(EVENT_SIGN_IN_COMPLETED));
    EXPECT_TRUE(hub()->signedIn());
}

class RecentsPanelEnterprise : public RecentsPanel {
protected:
    RecentsPanelEnterprise() : RecentsPanel(true) {}
};

TEST_F(RecentsPanelEnterprise, AChannelThatLeftTheListIsDropped) {
    auto listed = Channel::initWithName("ops");
    list()->add(listed);
    addRow(listed);
    addRow(Channel::initWithName("gone"));
    show();
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"ops", "carol", "bob"}));
}

}  // namespace
}  // namespace tovik
