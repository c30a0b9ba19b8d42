#pragma once

#include "history/History.h"
#include "history/RetryItem.h"

#include <algorithm>
#include <memory>

namespace tovik::test {

// Whether the store's retry list holds a record of the entry.
inline bool awaitingRetry(const History& store, const std::shared_ptr<HistoryItem>& entry) {
    const auto records = store.retryItemsCopy();
    return std::any_of(records.begin(), records.end(), [&](const auto& record) { return record->item() == entry; });
}

}  // namespace tovik::test
