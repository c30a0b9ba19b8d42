#include "history/HistoryItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tovik {
namespace {

std::shared_ptr<HistoryItem> entry(std::optional<std::string> id, std::optional<double> time) {
    auto item = std::make_shared<HistoryItem>();
    item->setItemId(std::move(id));
    item->setTimestamp(time);
    return item;
}

TEST(HistoryItemOrders, IdOrderIsCaseSensitive) {
    auto order = HistoryItem::getCompareBlockId();
    EXPECT_EQ(order(entry("ABC", 0), entry("abc", 0)), -1);
    EXPECT_EQ(order(entry("abc", 0), entry("abc", 9)), 0);
    EXPECT_EQ(order(entry(std::nullopt, 0), entry("", 0)), 0);
    EXPECT_EQ(order(nullptr, entry("a", 0)), -1);
}

// Entries without a time sort after the others and the same as each other, so a
// list holding them still sorts consistently.
TEST(HistoryItemOrders, TimeOrderIsAStrictWeakOrder) {
    auto order = HistoryItem::getCompareBlockTime();
    EXPECT_EQ(order(entry("a", 1), entry("b", 2)), -1);
    EXPECT_EQ(order(entry("a", 2), entry("b", 2)), 0);
    EXPECT_EQ(order(entry("a", std::nullopt), entry("b", 2)), 1);
    EXPECT_EQ(order(entry("a", 2), entry("b", std::nullopt)), -1);
    EXPECT_EQ(order(entry("a", std::nullopt), nullptr), 0);

    std::vector<std::shared_ptr<HistoryItem>> items = {
        entry("n1", std::nullopt), entry("t3", 3), entry("t1", 1), entry("n2", std::nullopt),
        entry("t2", 2)};
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return order(a, b) < 0; });
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(*item->itemId());
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "t3", "n1", "n2"}));
}

TEST(HistoryItemDefaults, AnswersOfTheBase) {
    HistoryItem item;
    EXPECT_EQ(item.getInboxType(), 0);
    EXPECT_FALSE(item.isPendingSend());
    EXPECT_FALSE(item.isPendingOffline());
    EXPECT_FALSE(item.notified());
    EXPECT_FALSE(item.isNewPending());
    EXPECT_EQ(item.type(), 0);
    EXPECT_EQ(item.itemId(), std::nullopt);
    EXPECT_EQ(item.getTimestamp(), std::nullopt);
}

}  // namespace
}  // namespace tovik
