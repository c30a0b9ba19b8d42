#include <gtest/gtest.h>

#include "HistoryOpsSupport.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"

namespace tovik {
namespace {

using test::alertAt;

std::shared_ptr<HistoryItem> alertNumbered(int i) {
    auto alert = alertAt(1000 + i, 'A');
    alert->setItemId(History::generateId());
    return alert;
}

// A store with the given limits for alerts and moderation events.
struct LimitedHistory : test::OpenHistory {
    LimitedHistory(const std::string& user, int32_t alerts, int32_t admins) : OpenHistory(user, false) {
        history->load(0, 10, alerts, admins, 10, nullptr);
        delegate->waitFor([&] { return delegate->completed == 1; });
    }
    void file(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        const size_t before = changeCount();
        queue(entries);
        delegate->waitFor([&] { return delegate->changes.size() > before; });
        test::eventually([&] { return history->storeItems().empty(); });
    }
};

TEST(HistoryLimits, LoadedEntriesCountSoTheLimitHoldsAcrossReopenings) {
    std::vector<std::shared_ptr<HistoryItem>> first;
    for (int i = 0; i < 100; ++i) first.push_back(alertNumbered(i));
    {
        LimitedHistory open("limits", 100, 10);
        open.file(first);
        EXPECT_EQ(open.history->items().size(), 100);
        open.stopAndWait();
    }
    LimitedHistory reopened("limits", 100, 10);
    EXPECT_EQ(reopened.history->groupCounts().alerts, 100);
    reopened.file({alertNumbered(500)});
    EXPECT_EQ(reopened.history->items().size(), 100);
    EXPECT_EQ(reopened.history->findMessage(first[0]->itemId(), 1000), nullptr);
    const auto& last = reopened.delegate->changes.back();
    ASSERT_EQ(last.deleted.size(), 1u);
    EXPECT_EQ(last.deleted[0]->itemId(), first[0]->itemId());
}

TEST(HistoryLimits, SizesAreNormalisedAndOnlyCountedGroupsArePruned) {
    LimitedHistory open("groups", 0, 1);
    auto kick = [](double time) {
        auto entry = std::make_shared<HistoryItemChannelKick>();
        entry->setTimestamp(time);
        entry->setItemId(History::generateId());
        entry->setChannelName(std::string("room"));
        return entry;
    };
    auto invite = std::make_shared<HistoryItemConversationInvite>();
    invite->setTimestamp(1);
    invite->setItemId(History::generateId());
    open.file({invite, test::voiceAt(2, History::generateId(), 1), alertNumbered(1), alertNumbered(2), kick(3),
               kick(4)});
    // A limit of 0 acts as 1: one alert and one kick stay beside the voice and the invitation.
    EXPECT_EQ(open.history->items().size(), 4);
    EXPECT_EQ(open.history->getMessagesByType(HistoryItemKindAlert, 10)->total(), 1);
    EXPECT_EQ(open.history->getMessagesByType(HistoryItemKindKick, 10)->total(), 1);
    const auto counts = open.history->groupCounts();
    EXPECT_EQ(counts.alerts, 1);
    EXPECT_EQ(counts.admins, 1);
}

TEST(HistoryLimits, DeletingAnEntryLowersItsGroupsCount) {
    LimitedHistory open("deletes", 5, 5);
    auto one = alertNumbered(1);
    open.file({one, alertNumbered(2)});
    EXPECT_TRUE(open.history->deleteMessage(one));
    EXPECT_EQ(open.history->groupCounts().alerts, 1);
}

TEST(HistoryLimits, RemovingMediaFilesRecreatesAnEmptyFolder) {
    test::ActiveHistory open("media");
    open.file({test::pictureEntry("pal", "g1", 1)});
    test::touch(std::filesystem::path(open.mediaFolder()) / "stray");
    open.history->removeMediaFiles();
    EXPECT_TRUE(open.history->items().empty());
    EXPECT_TRUE(std::filesystem::is_directory(open.mediaFolder()));
    EXPECT_EQ(open.history->mediaFileCount(), 0);
}

}  // namespace
}  // namespace tovik
