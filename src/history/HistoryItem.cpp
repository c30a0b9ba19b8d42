#include "history/HistoryItem.h"

namespace tovik {

HistoryItem::CompareBlock HistoryItem::getCompareBlockId() {
    return [](const std::shared_ptr<HistoryItem>& a, const std::shared_ptr<HistoryItem>& b) {
        auto idOf = [](const std::shared_ptr<HistoryItem>& item) {
            return item ? item->itemId().value_or(std::string()) : std::string();
        };
        int order = idOf(a).compare(idOf(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
}

HistoryItem::CompareBlock HistoryItem::getCompareBlockTime() {
    return [](const std::shared_ptr<HistoryItem>& a, const std::shared_ptr<HistoryItem>& b) {
        auto timeA = a ? a->getTimestamp() : std::nullopt;
        auto timeB = b ? b->getTimestamp() : std::nullopt;
        if (!timeA || !timeB) return timeA ? -1 : (timeB ? 1 : 0);
        return *timeA < *timeB ? -1 : (*timeA > *timeB ? 1 : 0);
    };
}

}  // namespace tovik
