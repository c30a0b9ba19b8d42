// What the voice path asks of the store for a sent message: storing it, its
// delivery status and its hand-back for a later send.
#include "history/History.h"

#include <gtest/gtest.h>

#include "HistoryStoreSupport.h"
#include "history/HistoryItemAudioOut.h"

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

TEST(HistoryOutgoing, AResendReturnsAnEntryToRecordedUnlessItWasRemoved) {
    OpenHistory open("resender");
    struct Case {
        int32_t status;
        bool count;
        int32_t after;
        int32_t retries;
    };
    for (const Case c : {Case{DeliveryStatus::Failed, false, DeliveryStatus::Recorded, 0},
                         Case{DeliveryStatus::Sent, true, DeliveryStatus::Recorded, 1},
                         Case{DeliveryStatus::Removed, true, DeliveryStatus::Removed, 0}}) {
        const auto item = voiceAt(1e9, History::generateId(), 1);
        item->setStatus(c.status, 0);
        open.history->messageResend(item, c.count, false);
        EXPECT_EQ(item->getStatus(), c.after) << c.status;
        EXPECT_EQ(item->getRetryCount(), c.retries) << c.status;
    }
    const auto worn = voiceAt(1e9, History::generateId(), 1);
    worn->setRetryCount(10);
    open.history->messageResend(worn, true, true);
    EXPECT_EQ(worn->getStatus(), DeliveryStatus::Failed) << "given up past its retries";
    open.stopAndWait();
}

}  // namespace
}  // namespace tovik
