/*
 * Checks that the comparisons which order history items and retries are strict weak orders, as
 * std::sort and its relatives require; with any other comparison their behaviour is undefined.
 * Each comparison goes to the shared checker with a name and sample elements. The samples are
 * chosen for ties, absent values and null pointers, where a comparison most easily contradicts
 * itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryItem.h"
#include "history/HistoryItemKind.h"
#include "history/RetryItem.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

std::shared_ptr<HistoryItem> storedItem(std::optional<std::string> id, std::optional<double> time, double statusTime,
                                  int32_t kind = HistoryItemKindAudioIn) {
    auto made = std::make_shared<HistoryItem>();
    made->setItemId(std::move(id));
    made->setTimestamp(time);
    made->setStatus(DeliveryStatus::Sent, statusTime);
    made->setType(kind);
    return made;
}

// Items with equal ids, times and status times, with none of them, and missing ones.
std::vector<std::shared_ptr<HistoryItem>> items() {
    // The first two items differ only in id, and the second and third share the id "a" but not
    // their times. A missing id and an empty one both occur, and two null pointers let null be
    // compared with null.
    return {storedItem("b", 8e8, 5),
            storedItem("a", 8e8, 5),
            storedItem("a", 7e8, 0),
            storedItem(std::nullopt, std::nullopt, 0),
            storedItem("", 7e8 + 0.5, 9),
            nullptr,
            nullptr};
}

std::shared_ptr<RetryItem> dueRetry(std::shared_ptr<HistoryItem> entry, double due) {
    auto made = std::make_shared<RetryItem>(std::move(entry), 0);
    made->setRetryTime(due);
    return made;
}

// Every order of the history's lists and of its retries, over elements with ties,
// without what they are ordered by, and missing ones.
TEST(CompareBlocks, EveryHistoryOrderIsAStrictWeakOrder) {
    // All retries but one are due at 10, so the due time alone cannot separate them. The entries
    // "a", "b" and "d" also share the timestamp 8e8 and differ in kind and id, "e" has no
    // timestamp, and two retries have no entry at all.
    test::expectStrictWeakOrders({
        test::order("HistoryItem::getCompareBlockId", HistoryItem::getCompareBlockId(), items()),
        test::order("HistoryItem::getCompareBlockTime", HistoryItem::getCompareBlockTime(), items()),
        test::order("HistoryItem::getCompareBlockStatusTime", HistoryItem::getCompareBlockStatusTime(), items()),
        test::order("RetryItem::getCompareBlock", RetryItem::getCompareBlock(),
                    {dueRetry(storedItem("a", 8e8, 0, HistoryItemKindAlert), 10),
                     dueRetry(storedItem("b", 8e8, 0, HistoryItemKindImage), 10), dueRetry(storedItem("c", 7e8, 0), 10),
                     dueRetry(storedItem("d", 8e8, 0), 10), dueRetry(storedItem("e", std::nullopt, 0), 10),
                     dueRetry(nullptr, 10), dueRetry(nullptr, 0), nullptr, nullptr}),
    });
}

}  // namespace
}  // namespace tovik
