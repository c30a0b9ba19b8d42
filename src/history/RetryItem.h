#pragma once

#include <atomic>
#include <memory>

#include "foundation/LockedField.h"
#include "foundation/ContainerElement.h"

namespace tovik {

class HistoryItem;

// An entry waiting for a delivery retry, and when the retry is due (seconds on the
// server clock, 0 when not scheduled).
class RetryItem {
public:
    // Due the delay after the earlier of now and the entry's status time; not
    // scheduled for a delay of 0 or less.
    RetryItem(std::shared_ptr<HistoryItem> item, int32_t delaySeconds);

    std::shared_ptr<HistoryItem> item() const { return item_.get(); }
    void setItem(std::shared_ptr<HistoryItem> item) { item_.set(std::move(item)); }
    double getRetryTime() const { return retryTime_; }
    void setRetryTime(double time) { retryTime_ = time; }
    void resetRetryTime() { retryTime_ = 0; }
    // Answers the entry and forgets it.
    std::shared_ptr<HistoryItem> reset();

    // Earlier due times first; at equal times alerts after the other kinds and
    // pictures last; then the earlier entry. A missing record counts as due at 0.
    static Comparator<std::shared_ptr<RetryItem>> getCompareBlock();

private:
    LockedField<std::shared_ptr<HistoryItem>> item_;
    std::atomic<double> retryTime_{0};
};

}  // namespace tovik
