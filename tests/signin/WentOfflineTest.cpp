// The hub following an account that became the active one while offline.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

class StatusEvents : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() == EVENT_ONLINE_STATUS_CHANGED) ++count;
    }
    int count = 0;
};

class WentOffline : public ::testing::Test {
protected:
    void SetUp() override {
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        ann = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "pw", "", false));
        hub->makeClientQueue();
        Recents::loadRecents();
        hub->addListener(events);
        hub->getContactList()->add(bob);
        Recents::addEntry(bob, "hello", true, "", "", "", false);
        Recents::saveRecents(true);
        carl = test::activateStoredAccount(std::make_shared<AccountEntry>("carl", "pw", "", false));
    }
    static bool historyOf(const std::string& username) {
        const auto history = Tovik::getClient()->getHistory();
        return history && history->isOpened() && history->isSameUser(username, std::string(), false);
    }

    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    std::shared_ptr<StatusEvents> events = std::make_shared<StatusEvents>();
    std::shared_ptr<User> bob = User::initWithName(std::string("bob"));
    std::shared_ptr<AccountEntry> ann, carl;
};

TEST_F(WentOffline, SignedOutTheNewAccountBringsItsRecentsAndItsHistory) {
    hub->wentOffline();
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(Recents::getRecents().empty()) << "carl's recents";
    EXPECT_TRUE(historyOf("carl"));
    EXPECT_EQ(events->count, 1);

    AccountManager::setActiveAccount(ann);
    hub->wentOffline();
    kit::RunLoop::main()->runUntilIdle();
    ASSERT_EQ(Recents::getRecents().size(), 1u);
    EXPECT_EQ(Recents::getRecents().front().contact->name(), "bob");
    EXPECT_TRUE(historyOf("ann"));
    EXPECT_EQ(events->count, 2);
}

TEST_F(WentOffline, SignedInTheHistoryIsLeftAlone) {
    hub->setSignedIn(true);
    hub->wentOffline();
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(hub->getHistory(), nullptr);
    EXPECT_TRUE(Recents::getRecents().empty());
    EXPECT_EQ(events->count, 1);
}

}  // namespace
}  // namespace tovik
