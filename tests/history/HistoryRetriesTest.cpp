/*
 * Checks how a history store schedules repeated sending: the delay for each retry count, the order
 * of the waiting records, the timer that hands out the next due entry, and the point where an
 * entry is given up. The fixture builds a store on a fixed clock and puts entries straight into
 * its list, so no storing cycle takes part. A test then asks for retries, moves the clock with
 * advance() and looks at what the delegate recorded. The timer works on another thread, so a
 * result that depends on it may be read only after the command thread has settled.
 */
#include <gtest/gtest.h>

#include "HistoryOpsSupport.h"
#include "history/HistoryItemChannelAction.h"
#include "history/RetryItem.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/Thread.h"

namespace tovik {
namespace {

constexpr double kNow = 10000;

// A store whose list holds the entries, without a pump, on the manual clock; its
// retry loop's timer runs on the hub's command thread.
class HistoryRetries : public ::testing::Test {
protected:
    // Runs after the member initializers, so the store already exists when the clock is fixed;
    // nothing may be scheduled before this point.
    void SetUp() override {
        kit::Clock::useManualTime(kNow);
        pal_ = test::listedUser("pal");
    }
    // Goes around the store's queue: entries are placed by their block time, whatever order they
    // are passed in.
    void list(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        for (const auto& entry : entries) history_->items().insertSorted(entry, HistoryItem::getCompareBlockTime());
    }
    // An alert waiting to be sent (or, incoming, for its receipt), its status set now.
    std::shared_ptr<HistoryItemAlert> alert(bool incoming, double time, const std::string& to = "pal") {
        auto entry = HistoryItemAlert::initWithTimestamp(time, History::generateId(), incoming, to, false,
                                                         std::string("hi"), 0, nullptr, false);
        if (incoming) entry->setServerId(History::generateId());
        entry->setStatus(DeliveryStatus::None, kit::Clock::now());
        list({entry});
        return entry;
    }
    size_t retried() {
        return delegate_->read([&] { return delegate_->retried.size(); });
    }
    // Compares once and does not wait, so a count that depends on the timer needs advance() first.
    bool retriedBecomes(size_t count) { return retried() == count; }
    // The timer is armed and dropped on the command thread: what was asked of it
    // is done before the clock moves.
    void advance(double seconds) {
        settle();
        kit::Clock::advance(seconds);
        settle();
    }
    // Returns once an empty task has run on the command thread, thus after the tasks queued ahead
    // of it.
    static void settle() {
        auto hub = Tovik::getClient();
        hub->start();
        hub->getClientRunloop()->performAndWait([] {});
    }

    // Declared before history_, whose initializer passes it on; members are initialized in the
    // order of declaration.
    std::shared_ptr<test::RecordingHistoryDelegate> delegate_ = std::make_shared<test::RecordingHistoryDelegate>();
    std::shared_ptr<History> history_ =
        std::make_shared<History>(test::historyBase(), std::string("r"), std::string(), false, true, delegate_);
    std::shared_ptr<User> pal_;
};

TEST(HistoryRetryDelays, BackOffFromFiveToSixHundredSeconds) {
    struct Case {
        int32_t retries, seconds;
    };
    // Up to ten retries the delay stays at 5 s. It then climbs, with 6 s at 11, 14 s at 14 and 302
    // s at 19, and stays at 600 s from 20 on. A negative count is treated like a fresh entry.
    for (const Case& c : {Case{0, 5}, Case{1, 5}, Case{10, 5}, Case{11, 6}, Case{14, 14}, Case{19, 302},
                          Case{20, 600}, Case{40, 600}, Case{-3, 5}}) {
        auto entry = test::alertAt(1, 'A');
        entry->setRetryCount(c.retries);
        EXPECT_EQ(History::getRetryTimeout(entry), c.seconds) << c.retries;
    }
    // A null entry gets the shortest delay and is no error.
    EXPECT_EQ(History::getRetryTimeout(nullptr), 5);
    EXPECT_EQ(History::getMaxRetryCount(HistoryItemKindKick), 0);
}

TEST_F(HistoryRetries, TheFirstRetriesStartFiveSecondsAfterTheRebuild) {
    auto waiting = alert(false, 100);
    // The rebuild reports the pending entries before the clock has moved and arms the timer for 5
    // s: after 4.5 s it is too early, and 0.5 s more is exactly the due time.
    history_->findRetryItems();
    EXPECT_EQ(delegate_->read([&] { return delegate_->pendingLoads.size(); }), 1u);
    advance(4.5);
    EXPECT_FALSE(retriedBecomes(1));
    advance(0.5);
    ASSERT_TRUE(retriedBecomes(1));
    EXPECT_EQ(delegate_->read([&] { return delegate_->retried[0]; }), waiting);
    EXPECT_FALSE(history_->isPollingRetryItem());
}

TEST_F(HistoryRetries, ANewHeadReArmsTheWaitingTimer) {
    history_->getRetryItem();  // nothing waits: the loop waits
    ASSERT_TRUE(history_->isPollingRetryItem());
    auto later = alert(false, 100);
    // Due at kNow + 30; the clock first stops one second short of that.
    history_->retryFailedItem(later, 30);
    advance(29);
    EXPECT_FALSE(retriedBecomes(1));
    auto now = alert(false, 200, "other");
    // Due at once: the head changes and the timer waits 1 s.
    history_->messageResend(now, false, false);
    advance(1);
    ASSERT_TRUE(retriedBecomes(1));
    // At kNow + 30 the later entry is due as well, yet a single entry is handed out, and it is the
    // new head.
    EXPECT_EQ(delegate_->read([&] { return delegate_->retried[0]; }), now);
}

TEST_F(HistoryRetries, ANewerRetryHoldsBackEarlierOnesToTheSameContact) {
    auto first = alert(false, 100);
    auto other = alert(false, 110, "other");
    auto second = alert(false, 120);
    history_->retryFailedItem(first, 10);
    history_->retryFailedItem(other, 20);
    // Moves first, the older entry to the same contact, from kNow + 10 to kNow + 100. At that
    // shared time first still stands ahead of second, which keeps the contact's messages in order.
    // The entry to the other contact keeps kNow + 20 and so becomes the head.
    history_->retryFailedItem(second, 100);
    const auto records = history_->retryItemsCopy();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->item(), other);
    EXPECT_EQ(records[1]->item(), first);
    EXPECT_EQ(records[2]->item(), second);
    EXPECT_EQ(records[1]->getRetryTime(), kNow + 100);
}

TEST_F(HistoryRetries, PausingKeepsEntriesBackAndResumingHandsOutTheNextDue) {
    auto due = alert(false, 100);
    // A negative delay makes the entry overdue by a second, so that nothing but the pause holds it
    // back.
    history_->retryFailedItem(due, -1);
    history_->pauseRetrying(true);
    history_->getRetryItem();
    EXPECT_FALSE(retriedBecomes(1));
    // Resuming asks for the next entry by itself: it takes no further getRetryItem() and no move
    // of the clock, and the entry is handed out by the time the call returns.
    history_->pauseRetrying(false);
    EXPECT_TRUE(retriedBecomes(1));
}

TEST_F(HistoryRetries, ABatchTakesIncomingReceiptsDueWithinItsWindow) {
    auto soon = alert(true, 100);
    auto late = alert(true, 110);
    auto outgoing = alert(false, 120);
    history_->retryFailedItem(soon, 200);
    history_->retryFailedItem(late, 400);
    history_->retryFailedItem(outgoing, 10);
    std::vector<std::shared_ptr<HistoryItem>> found;
    // With a window of 300 s, soon (200 s) qualifies and late (400 s) does not; outgoing is due
    // after 10 s but is not incoming. The entry taken leaves the records, so two of the three
    // remain.
    history_->findRetryNotifyReceived(300, 50, found, false, true, true, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], soon);
    EXPECT_EQ(history_->retryItemsCopy().size(), 2u);
    // While the loop waits for a due entry, no batch is taken.
    history_->getRetryItem();
    found.clear();
    history_->findRetryNotifyReceived(300, 50, found, false, true, true, true);
    EXPECT_TRUE(found.empty());
}

TEST_F(HistoryRetries, TheFortiethCountedAttemptGivesUp) {
    auto entry = alert(false, 100);
    // With 39 attempts behind it, the counted one below is the fortieth: the entry fails and no
    // record of it is kept.
    entry->setRetryCount(39);
    history_->messageResend(entry, true, true);
    EXPECT_EQ(entry->getStatus(), DeliveryStatus::Failed);
    EXPECT_TRUE(history_->retryItemsCopy().empty());

    auto voice = test::voiceAt(200, History::generateId(), 1);
    list({voice});
    voice->setStatus(DeliveryStatus::Sent, kNow);
    // Below the limit, a counted attempt puts the sent voice message back to Recorded and starts
    // its count over, from 7 to 0. The count is therefore set to 39 again before the attempt that
    // reaches the limit.
    voice->setRetryCount(7);
    history_->messageResend(voice, true, true);
    EXPECT_EQ(voice->getStatus(), DeliveryStatus::Recorded);
    EXPECT_EQ(voice->getRetryCount(), 0);
    voice->setRetryCount(39);
    history_->messageResend(voice, true, true);
    EXPECT_EQ(voice->getStatus(), DeliveryStatus::Failed);
    EXPECT_EQ(delegate_->read([&] { return delegate_->resent.size(); }), 2u);
}

TEST_F(HistoryRetries, TheOfflineAllowanceCountsWaitingEntriesOfTheKind) {
    for (double time : {100.0, 110.0}) history_->retryFailedItem(alert(false, time), 50);
    auto gone = alert(false, 120);
    history_->retryFailedItem(gone, 50);
    // Takes the entry off the list but leaves its retry record behind. Were that record still
    // counted, three would be waiting and the case of 3 would answer false.
    history_->items().removeObjectsInArray({gone});
    struct Case {
        int max;
        bool less;
    };
    // Two alerts wait for the contact: 2 < 3 holds, while 2 < 2 and 2 < 0 do not.
    for (const Case& c : {Case{3, true}, Case{2, false}, Case{0, false}})
        EXPECT_EQ(history_->testOutgoingOfflineImageCountLess(HistoryItemKindAlert, pal_, c.max), c.less) << c.max;
    EXPECT_EQ(history_->retryItemsCopy().size(), 2u);  // the record of the entry gone is dropped
    // Without a contact the answer is false, even with a maximum above the number waiting.
    EXPECT_FALSE(history_->testOutgoingOfflineImageCountLess(HistoryItemKindAlert, nullptr, 5));
}

TEST_F(HistoryRetries, AContactsListSkipsPicturesAndRemovedEntriesAndKeepsItsOrder) {
    auto picture = test::pictureEntry("pal", "g", 90);
    auto removed = alert(false, 95);
    removed->setStatus(DeliveryStatus::Removed, kNow);
    auto first = test::voiceAt(100, History::generateId(), 1);
    // Older than first but passed after it, so an order by time would swap the two records.
    auto second = test::voiceAt(50, History::generateId(), 1);
    list({picture, first, second});
    history_->retryMessages({picture, removed, first, second});
    const auto records = history_->retryItemsCopy();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->item(), first);
    EXPECT_EQ(records[1]->item(), second);
}

TEST_F(HistoryRetries, ARebuildTakesOnlyKindsThatRetry) {
    auto kick = std::make_shared<HistoryItemChannelKick>();
    kick->setTimestamp(80);
    kick->setItemId(History::generateId());
    list({kick, test::pictureEntry("pal", "g", 90)});
    auto waiting = alert(false, 100);
    history_->findRetryItems();
    const auto records = history_->retryItemsCopy();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->item(), waiting);
    // The report of pending entries leaves out the same kinds as the records do.
    const auto pending = delegate_->read([&] { return delegate_->pendingLoads.back(); });
    EXPECT_EQ(pending, HistoryDelegate::Items{waiting});
}

}  // namespace
}  // namespace tovik
