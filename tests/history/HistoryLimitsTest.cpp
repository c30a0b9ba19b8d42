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

std::vector<std::shared_ptr<HistoryItem>> alertsNumbered(int from, int to) {
    std::vector<std::shared_ptr<HistoryItem>> alerts;
    for (int i = from; i < to; ++i) alerts.push_back(alertNumbered(i));
    return alerts;
}

// A store with the given limits for alerts and moderation events.
struct LimitedHistory : test::OpenHistory {
    LimitedHistory(const std::string& user, int32_t alerts, int32_t admins) : OpenHistory(user, false) {
        history->load(0, 10, alerts, admins, 10, nullptr);
        delegate->waitFor([&] { return delegate->completed == 1; });
    }
    // Files the entries and answers those the limits removed meanwhile.
    HistoryDelegate::Items file(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        const size_t before = changeCount();
        queue(entries);
        using Change = test::RecordingHistoryDelegate::Change;
        auto reported = [&](HistoryDelegate::Items Change::*list) {
            HistoryDelegate::Items all;
            for (size_t i = before; i < delegate->changes.size(); ++i) {
                const auto& items = delegate->changes[i].*list;
                all.insert(all.end(), items.begin(), items.end());
            }
            return all;
        };
        delegate->waitFor([&] { return reported(&Change::added).size() >= entries.size(); });
        return delegate->read([&] { return reported(&Change::deleted); });
    }
};

// Only the entries filed since opening count, so that a lower limit or a restart
// never removes the stored history beyond the entries filed over the limit.
TEST(HistoryLimits, OnlyEntriesFiledSinceOpeningCountAgainstTheLimit) {
    const auto stored = alertsNumbered(0, 500);
    {
        LimitedHistory open("limits", 500, 10);
        EXPECT_TRUE(open.file(stored).empty());
        open.stopAndWait();
    }
    {
        LimitedHistory reopened("limits", 100, 10);
        EXPECT_EQ(reopened.history->items().size(), 500);
        EXPECT_EQ(reopened.history->groupCounts().alerts, 0);
        EXPECT_TRUE(reopened.file(alertsNumbered(500, 600)).empty());
        EXPECT_EQ(reopened.history->items().size(), 600);
        // The 101st new alert takes the counter over the limit: the oldest alert, a loaded one, goes.
        const auto removed = reopened.file({alertNumbered(600)});
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0]->itemId(), stored[0]->itemId());
        EXPECT_EQ(reopened.history->items().size(), 600);
        EXPECT_EQ(reopened.history->findMessage(stored[0]->itemId(), 1000), nullptr);
        EXPECT_EQ(reopened.history->groupCounts().alerts, 100);
        reopened.stopAndWait();
    }
    // The removal reached the database, and the next opening counts from 0 again.
    LimitedHistory again("limits", 100, 10);
    EXPECT_EQ(again.history->items().size(), 600);
    EXPECT_TRUE(again.file({alertNumbered(601)}).empty());
    EXPECT_EQ(again.history->items().size(), 601);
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
