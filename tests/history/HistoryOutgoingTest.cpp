// What the voice path asks of the store for a sent message: storing it, its
// delivery status and its hand-back for a later send.
#include "history/History.h"

#include <gtest/gtest.h>

#include "HistoryStoreSupport.h"
#include "history/HistoryItemAudioOut.h"

#include <algorithm>
#include <thread>

namespace tovik {
namespace {

using test::OpenHistory;
using test::voiceAt;

std::shared_ptr<HistoryItem> reread(const std::string& user, const std::string& id) {
    OpenHistory reopened(user);
    std::shared_ptr<HistoryItem> found;
    int copies = 0;
    for (const auto& item : reopened.history->items().queue()) {
        if (item->itemId() == id) {
            found = item;
            ++copies;
        }
    }
    reopened.stopAndWait();
    EXPECT_LE(copies, 1) << id;
    return found;
}

TEST(HistoryOutgoing, ASentMessageIsStoredOnceWithItsLatestStatus) {
    const std::string id = History::generateId();
    ASSERT_EQ(id.size(), 32u);
    {
        OpenHistory open("sender");
        const auto item = voiceAt(1e9, id, 3);
        item->setStatus(DeliveryStatus::Recorded, 1e9);
        // Shown from the first packet, stored again with its packets at the end.
        open.history->addAudioOut(item);
        open.history->addAudioOut(item);
        open.history->setMessageStatus(item, DeliveryStatus::Sent, 1e9 + 5);
        open.stopAndWait();
    }
    const auto stored = reread("sender", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getStatus(), DeliveryStatus::Sent);
}

// The sender's own outcome of a message moves its status forward only: what the
// recipient's receipt said stays.
TEST(HistoryOutgoing, TheSendersOwnOutcomeMovesAStatusOnlyForward) {
    using S = DeliveryStatus;
    struct Case {
        int32_t before, outcome, after;
    };
    const Case cases[] = {
        {S::Recorded, S::Sent, S::Sent},       {S::Failed, S::Sent, S::Sent},         {S::Sent, S::Delivered, S::Delivered},
        {S::Sent, S::Sent, S::Sent},           {S::Delivered, S::Sent, S::Delivered}, {S::Viewed, S::Sent, S::Viewed},
        {S::Viewed, S::Delivered, S::Viewed},  {S::Delivered, S::Viewed, S::Viewed},
    };
    for (const auto& c : cases) {
        const auto item = voiceAt(1e9, History::generateId(), 1);
        item->setStatus(c.before, 1e9);
        EXPECT_EQ(item->advanceStatus(c.outcome, 1e9 + 1), c.before != c.after)
            << HistoryItem::statusString(c.before) << " then " << HistoryItem::statusString(c.outcome);
        EXPECT_EQ(item->getStatus(), c.after) << HistoryItem::statusString(c.before);
    }
}

// Receipts on one thread while the sender marks the same messages sent on another:
// every message ends delivered, in memory and as stored, whichever came first.
TEST(HistoryOutgoing, AReceiptBesideTheSendersOwnSentLeavesTheMessageDelivered) {
    std::vector<std::string> ids;
    {
        OpenHistory open("sender");
        std::vector<std::shared_ptr<HistoryItem>> items;
        for (int i = 0; i < 100; ++i) {
            ids.push_back(History::generateId());
            items.push_back(voiceAt(1e9 + i, ids.back(), 1));
            items.back()->setStatus(DeliveryStatus::Recorded, 1e9 + i);
            open.history->addAudioOut(items.back());
        }
        std::thread receipts([&] {
            for (const auto& item : items) open.history->setMessageStatus(item, DeliveryStatus::Delivered, 2e9);
        });
        for (const auto& item : items) open.history->advanceMessageStatus(item, DeliveryStatus::Sent, 2e9);
        receipts.join();
        for (const auto& item : items) EXPECT_EQ(item->getStatus(), DeliveryStatus::Delivered);
        open.stopAndWait();
    }
    OpenHistory reopened("sender");
    size_t delivered = 0;
    for (const auto& item : reopened.history->items().queue())
        delivered += item->getStatus() == DeliveryStatus::Delivered &&
                     std::find(ids.begin(), ids.end(), item->itemId().value_or("")) != ids.end();
    EXPECT_EQ(delivered, ids.size());
    reopened.stopAndWait();
}

}  // namespace
}  // namespace tovik
