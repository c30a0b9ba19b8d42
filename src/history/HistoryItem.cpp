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
        const std::optional<double> timeA = a ? a->getTimestamp() : std::nullopt;
        const std::optional<double> timeB = b ? b->getTimestamp() : std::nullopt;
        if (!timeA.has_value() || !timeB.has_value()) return timeA.has_value() ? -1 : (timeB.has_value() ? 1 : 0);
        const double first = timeA.value();
        const double second = timeB.value();
        return first < second ? -1 : (first > second ? 1 : 0);
    };
}

}  // namespace tovik
