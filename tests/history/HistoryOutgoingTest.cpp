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

}  // namespace
}  // namespace tovik
