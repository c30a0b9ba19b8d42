/*
 * Records hits in arrival order and counts dispatch calls, both under one mutex; readers get a
 * copy, which later sends cannot change.
 */
#include "app/AnalyticsSink.h"

namespace tovik {

void RecordingAnalyticsSink::send(const AnalyticsHit& hit) {
    std::lock_guard lock(mutex_);
    // Dropping the oldest before adding keeps the size at 1000 or less.
    if (hits_.size() == kKeptHits) hits_.erase(hits_.begin());
    hits_.push_back(hit);
}

void RecordingAnalyticsSink::dispatch() {
    std::lock_guard lock(mutex_);
    ++dispatches_;
}

std::vector<AnalyticsHit> RecordingAnalyticsSink::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

int RecordingAnalyticsSink::dispatches() const {
    std::lock_guard lock(mutex_);
    return dispatches_;
}

}  // namespace tovik
