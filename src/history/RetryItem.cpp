#include "history/RetryItem.h"

#include <algorithm>

#include "foundation/TimeHelper.h"
#include "history/HistoryItem.h"

namespace tovik {

RetryItem::RetryItem(std::shared_ptr<HistoryItem> item, int32_t delaySeconds) {
    if (delaySeconds > 0 && item)
        retryTime_ = delaySeconds + std::min(TimeHelper::getServerSystemTime(), item->getStatusTime());
    item_.set(std::move(item));
}

std::shared_ptr<HistoryItem> RetryItem::reset() {
    auto item = item_.get();
    item_.set(nullptr);
    retryTime_ = 0;
    return item;
}

namespace {

struct RetryKey {
    double retryTime = 0;
    int rank = -1;
    double time = 0;
};

RetryKey keyOf(const std::shared_ptr<RetryItem>& record) {
    RetryKey key;
    if (!record) return key;
    key.retryTime = record->getRetryTime();
    if (auto item = record->item()) {
        key.rank = item->type() == HistoryItemKindAlert ? 0 : item->type() == HistoryItemKindImage ? 1 : -1;
        key.time = item->getTimestamp().value_or(0);
    }
    return key;
}

int order(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

Comparator<std::shared_ptr<RetryItem>> RetryItem::getCompareBlock() {
    return [](const std::shared_ptr<RetryItem>& a, const std::shared_ptr<RetryItem>& b) {
        const RetryKey x = keyOf(a);
        const RetryKey y = keyOf(b);
        if (int byTime = order(x.retryTime, y.retryTime)) return byTime;
        if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
        return order(x.time, y.time);
    };
}

}  // namespace tovik
