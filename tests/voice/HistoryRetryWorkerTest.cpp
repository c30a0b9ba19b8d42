// The history retry worker by kind, the voice check before an offline message,
// and the small voice commands of the hub.
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemLocation.h"
#include "RetryList.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "support/EventTypes.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

// Hands single history entries to the hub's doRetryHistoryItem and looks at where each one ends
// up: in its own status, on bob's retry list or back among the entries waiting in the store. The
// hub is the one Tovik holds, while the store and bob are made for each test and attached in
// SetUp. The remaining tests ask the same hub whether voice may go to a contact and watch for its
// solo mode event.
class HistoryRetryWorker : public ::testing::Test {
protected:
    void SetUp() override {
        // Time stands at a fixed value, so the timestamps of the entries do not depend on the
        // machine's clock.
        kit::Clock::useManualTime(1e9);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        bob_->setStatus(ContactStatusOnline);
        hub_->getContactList()->add(bob_);
        hub_->setHistory(store_);
        hub_->setSignedIn(true);
    }
    // The hub is not the fixture's own, so it must let go of the store made for this test.
    void TearDown() override { hub_->setHistory(nullptr); }
    // The alert is also put among the store's items, whereas voiceOut below builds an entry that
    // the store does not know.
    std::shared_ptr<HistoryItem> alertOut(const std::shared_ptr<Contact>& to) {
        auto entry = store_->addAlertOut(std::string("hi"), to, TimeHelper::getServerSystemTime(), false, std::nullopt,
                                         0, nullptr, 1, false);
        store_->items().add(entry);
        return entry;
    }
    std::shared_ptr<HistoryItem> voiceOut(const std::shared_ptr<Contact>& to) {
        auto entry = std::make_shared<HistoryItemAudioOut>();
        entry->setItemId(History::generateId());
        entry->setContact(to, std::nullopt, std::nullopt);
        // Recorded is the state of voice that still has to be sent, and the full inbox case
        // expects to find it unchanged after the retry.
        entry->setStatus(DeliveryStatus::Recorded, TimeHelper::getServerSystemTime());
        return entry;
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<History> store_ = std::make_shared<History>();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
};

// Each path leaves its entry where the next attempt will find it, or ends it.
TEST_F(HistoryRetryWorker, EachKindGoesItsOwnWay) {
    struct Case {
        const char* what;
        // Making the entry also puts bob into the state the case needs, so it must run after the
        // loop has reset him.
        std::function<std::shared_ptr<HistoryItem>()> entry;
        int32_t status;       // afterwards
        bool waitsForBob;     // on bob's retry list
    };
    // Because carl is missing from the contact list, an alert to him ends as Failed instead of
    // waiting for a later attempt.
    const auto carl = User::initWithName("carl");  // not listed
    const std::vector<Case> cases = {
        {"an alert to a user not listed", [&] { return alertOut(carl); }, DeliveryStatus::Failed, false},
        {"voice to a standby user whose voice inbox is full",
         [&] {
             bob_->setStatus(ContactStatusStandby);
             bob_->disableVoiceInbox();
             return voiceOut(bob_);
         },
         DeliveryStatus::Recorded, true},
        {"an alert to a standby user whose alert inbox is full",
         [&] {
             bob_->setStatus(ContactStatusStandby);
             bob_->disableAlertInbox();
             return alertOut(bob_);
         },
         DeliveryStatus::None, true},
        {"a received alert whose sender has no location: its receipt waits",
         [&] {
             // A received alert is retried for its receipt: bob has been given no location to send
             // it to, so the entry waits on his list with its status still None.
             auto entry = store_->addAlertIn(std::string("hi"), bob_, TimeHelper::getServerSystemTime(),
                                             std::string("sid-1"), std::nullopt, 0, nullptr, 0);
             store_->items().add(entry);
             return entry;
         },
         DeliveryStatus::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share bob, so an entry left on his list or a standby status from the case
        // before would blur the next result.
        bob_->setStatus(ContactStatusOnline);
        bob_->resetRetryHistoryItems();
        const auto entry = c.entry();
        // An entry that was not due for a retry at all would prove nothing about the worker's
        // choice.
        ASSERT_TRUE(entry->willRetry());
        hub_->doRetryHistoryItem(entry);
        EXPECT_EQ(entry->getStatus(), c.status);
        EXPECT_EQ(bob_->isRetryHistoryItem(entry), c.waitsForBob);
    }
}

TEST_F(HistoryRetryWorker, OfflineTheEntryGoesBackToTheStoreAndLocationsWaitWhileTheyAreOff) {
    const auto entry = alertOut(bob_);
    // Bob still counts as online here. It is the hub that is signed out, and then the entry waits
    // in the store and not on the contact's list.
    hub_->setSignedIn(false);
    hub_->doRetryHistoryItem(entry);
    EXPECT_TRUE(test::awaitingRetry(*store_, entry));
    EXPECT_FALSE(bob_->isRetryHistoryItem(entry));

    // Signing in again rules out the offline path, so what happens to the location comes from the
    // location switch alone.
    hub_->setSignedIn(true);
    TovikConfig::get()->setAllowSendLocationMessages(false);
    auto location = store_->addLocationOut(int64_t(TimeHelper::getServerSystemTime()), false, bob_, 1, 2, "here", 5);
    ASSERT_NE(location, nullptr);
    store_->items().add(location);
    // The status is read before the attempt because the point is that it stays the same: a
    // switched off location neither fails nor counts as sent.
    const int32_t status = location->getStatus();
    hub_->doRetryHistoryItem(location);
    EXPECT_EQ(location->getStatus(), status);
    EXPECT_FALSE(bob_->isRetryHistoryItem(location));
}

TEST_F(HistoryRetryWorker, OfflineVoiceNeedsTheSwitchALoadedStoreAndAnOfflineCountForUsers) {
    auto* config = TovikConfig::get();
    bob_->setStatus(ContactStatusOffline);
    config->setAsynchronousMode(true);
    (*config->getConfig())[TovikConfigKeys::cSofflineUserVoices()] = 0;
    // With the mode on and a count of 0, voice to offline bob is refused when the second argument
    // is false but allowed when it is true; a count of 3 allows the first as well.
    EXPECT_FALSE(hub_->getVoicesEnabled(bob_, false));
    EXPECT_TRUE(hub_->getVoicesEnabled(bob_, true));
    (*config->getConfig())[TovikConfigKeys::cSofflineUserVoices()] = 3;
    EXPECT_TRUE(hub_->getVoicesEnabled(bob_, false));
    config->setAsynchronousMode(false);
    // With the mode off even true does not help while bob is offline. Once he is online the answer
    // is yes again with the mode still off.
    EXPECT_FALSE(hub_->getVoicesEnabled(bob_, true));
    bob_->setStatus(ContactStatusOnline);
    EXPECT_TRUE(hub_->getVoicesEnabled(bob_, false)) << "both online";
    EXPECT_FALSE(hub_->getVoicesEnabled(nullptr, true));
}

TEST_F(HistoryRetryWorker, SoloModeWithoutAnActiveContactStillAnnouncesTheChange) {
    const auto listener = std::make_shared<test::EventTypes>();
    hub_->addListener(listener);
    hub_->setSolo(true);
    EXPECT_TRUE(test::eventually([&] {
        // The event is delivered through the main run loop, which nobody else runs in this test,
        // so each attempt drains it before counting.
        kit::RunLoop::main()->runUntilIdle();
        const auto types = listener->types.values();
        return std::count(types.begin(), types.end(), EVENT_SOLO_MODE_CHANGE) == 1;
    }));
}

}  // namespace
}  // namespace tovik
