#include <gtest/gtest.h>

#include "HistoryOpsSupport.h"
#include "HubHistoryFixture.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/events/MessageEvents.h"
#include "kit/log/Log.h"

#include <cstdlib>
#include <filesystem>

namespace tovik {
namespace {

using test::HubHistory;

TEST_F(HubHistory, AnOpenStoreOfTheActiveAccountIsKept) {
    activate("alice");
    hub_->checkHistory(true, nullptr);
    auto store = hub_->getHistory();
    ASSERT_TRUE(store && store->isOpened());
    hub_->checkHistory();
    EXPECT_EQ(hub_->getHistory(), store);
    hub_->checkHistory(false, nullptr);
    EXPECT_EQ(hub_->getHistory(), store);
    EXPECT_EQ(events_->count(EVENT_HISTORY_STORAGE_CHANGED), 1);
    // A completion runs, also without an account to open.
    AccountManager::clearCurrentAccount();
    std::atomic<int> completions{0};
    hub_->checkHistory(false, [&] { ++completions; });
    drain();
    EXPECT_EQ(completions, 1);
}

TEST_F(HubHistory, AnAccountSwitchReplacesTheStoreAndRebuildsThePendingLists) {
    storeFor("bob", {waitingAlert(100)});
    activate("alice");
    hub_->checkHistory(true, nullptr);
    auto alice = hub_->getHistory();
    const int stateEvents = events_->count(EVENT_HISTORY_STATE_CHANGED);

    // The new account's list, with entries left from before the switch.
    activate("bob");
    auto pal = test::listedUser("pal");
    pal->addPendingHistoryItem(waitingAlert(50));
    pal->addRetryHistoryItem(waitingAlert(60));
    hub_->checkHistory(true, nullptr);
    auto bob = hub_->getHistory();
    ASSERT_TRUE(bob && bob != alice);
    EXPECT_FALSE(alice->isOpened());
    auto retries = pal->getRetryHistoryItemsCopy();
    EXPECT_TRUE(!retries || retries->empty());
    drain();
    EXPECT_GT(events_->count(EVENT_HISTORY_STATE_CHANGED), stateEvents);
    ASSERT_EQ(pal->getPendingHistoryItemCount(), 1);
    EXPECT_EQ(pal->getPendingHistoryItemsCopy()->getAtIndex(0)->getTimestamp(), 100);
}

TEST_F(HubHistory, AChangeReportOfAClosedStoreIsIgnored) {
    activate("carol");
    hub_->checkHistory(true, nullptr);
    auto old = hub_->getHistory();
    hub_->closeHistory();
    const int before = events_->count(EVENT_HISTORY_STATE_CHANGED);
    auto pal = test::listedUser("pal");
    hub_->onHistoryChanged(*old, {waitingAlert(1)}, {}, {});
    drain();
    EXPECT_EQ(events_->count(EVENT_HISTORY_STATE_CHANGED), before + 1);
    EXPECT_EQ(events_->count(EVENT_HISTORY_CHANGED), 0);
    EXPECT_EQ(pal->getPendingHistoryItemCount(), 0);
}

TEST_F(HubHistory, AResendAnswerSetsTheStatusOrHandsTheEntryBack) {
    activate("dave");
    hub_->checkHistory(true, nullptr);
    auto store = hub_->getHistory();
    auto pal = test::listedUser("pal");
    auto packets = std::make_shared<AudioPacketQueue>();
    packets->add(std::vector<uint8_t>{1, 2});
    struct Case {
        std::shared_ptr<Contact> contact;
        bool data;
        int32_t status;
    };
    const Case cases[] = {
        {pal, false, DeliveryStatus::Removed},
        {User::initWithName(std::string("stranger")), true, DeliveryStatus::Failed},
        {pal, true, DeliveryStatus::Recorded},  // signed out: back to the retries
    };
    for (const Case& c : cases) {
        auto voice = test::voiceAt(100, History::generateId(), 1);
        voice->setStatus(DeliveryStatus::Recorded, 100);
        voice->setRetryCount(3);
        auto events = std::make_shared<HistoryAudioEvents>(std::weak_ptr<HistoryAudioEventsDelegate>(hub_), store,
                                                           c.contact, voice);
        hub_->onHistoryItemAudioReady(events, voice, std::vector<uint8_t>{9}, 20, c.data ? packets : nullptr);
        drain();
        EXPECT_EQ(voice->getStatus(), c.status);
        EXPECT_EQ(voice->getRetryCount(), 3);
    }
    EXPECT_EQ(store->retryItemsCopy().size(), 1u);
}

TEST_F(HubHistory, DeletingAllHistoriesClearsTheOthersFirstAndReopensTheActiveOne) {
    for (const std::string user : {"ann", "ben", "cat"}) {
        test::activateStoredAccount(std::make_shared<AccountEntry>(user, std::string(), false));
        storeFor(user, {waitingAlert(100)});
    }
    activate("ben");
    hub_->checkHistory(true, nullptr);
    ASSERT_EQ(hub_->getHistory()->items().size(), 1);
    kit::log::Capture capture;
    hub_->deleteAllUsersHistory();
    drain();
    EXPECT_TRUE(capture.contains("[QC] Delete current user ben last"));
    auto reopened = hub_->getHistory();
    ASSERT_TRUE(reopened && reopened->isOpened());
    EXPECT_TRUE(reopened->items().empty());
    hub_->closeHistory();
    for (const std::string user : {"ann", "ben", "cat"}) EXPECT_EQ(storedCount(user), 0) << user;
}

TEST_F(HubHistory, DeletingTheUsersPicturesOrHistoryKeepsAnOpenEmptyStore) {
    activate("gus");
    auto picture = test::pictureEntry("pal", "pic", 10);
    storeFor("gus", {waitingAlert(5), picture});
    hub_->checkHistory(true, nullptr);
    ASSERT_EQ(hub_->getHistory()->items().size(), 2);
    test::touch(*picture->im()->getImagePath());

    hub_->deleteUserMediaFiles();
    drain();
    EXPECT_EQ(hub_->getHistory()->items().size(), 1);
    EXPECT_FALSE(std::filesystem::exists(*picture->im()->getImagePath()));

    auto before = hub_->getHistory();
    hub_->deleteUserHistory();
    drain();
    auto after = hub_->getHistory();
    ASSERT_TRUE(after && after != before && after->isOpened());
    EXPECT_TRUE(after->items().empty());
    EXPECT_TRUE(test::eventually([&] { return events_->count(EVENT_HISTORY_STORAGE_CHANGED) >= 2; }));
    hub_->closeHistory();
    EXPECT_EQ(storedCount("gus"), 0);
}

TEST_F(HubHistory, TheProgramEndsOnlyOnceThePumpHasStoredWhatWasQueued) {
    constexpr int kQueued = 200;
    // The child runs this test again from its start (keeping the parent's
    // folder named here) and keeps its store in the parent's folder.
    setenv("TOVIK_PARENT_HOME", std::getenv("TOVIK_HOME"), 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(std::getenv("TOVIK_HOME"));
            setenv("TOVIK_HOME", std::getenv("TOVIK_PARENT_HOME"), 1);
            activate("leaving");
            hub_->checkHistory(true, nullptr);
            // Held past the exit, so the store's end never joins its pump.
            static const auto* kept = new std::shared_ptr<History>(hub_->getHistory());
            const auto& store = *kept;
            for (int i = 0; i < kQueued; ++i) store->storeItems().add(waitingAlert(100 + i));
            store->handleActivity();
            // As main() ends.
            hub_->shutDown();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(storedCount("leaving"), kQueued);
}

TEST_F(HubHistory, OfflineLimitsHoldOnlyWhileSignedOut) {
    activate("eve");
    hub_->checkHistory(true, nullptr);
    auto store = hub_->getHistory();
    auto pal = test::listedUser("pal");
    auto room = test::listedChannel("room");
    for (int i = 0; i < 3; ++i) store->storeItems().add(test::pictureEntry("pal", "p" + std::to_string(i), 10 + i));
    store->handleActivity();
    ASSERT_TRUE(test::eventually([&] { return store->items().size() == 3; }));
    for (int i = 0; i < 3; ++i) pal->addPendingHistoryItem(waitingAlert(20 + i));
    struct Case {
        bool signedIn;
        bool images, alerts;
    };
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
        hub_->setSignedIn(c.signedIn);
        EXPECT_EQ(hub_->maxOfflineImagesFor(pal), c.images);
        EXPECT_EQ(hub_->maxOfflineAlertsFor(pal), c.alerts);
        EXPECT_FALSE(hub_->maxOfflineAlertsFor(room));
        EXPECT_FALSE(hub_->maxOfflineImagesFor(room));
    }
    EXPECT_EQ(hub_->getUndeliveredMessageCount(pal), 6);
    hub_->setSignedIn(false);
}

}  // namespace
}  // namespace tovik
