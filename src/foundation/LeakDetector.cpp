#include "foundation/LeakDetector.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "kit/log/Log.h"

namespace tovik {

namespace {

const std::string kRule(62, '-');

std::vector<std::string> callStack() {
    void* frames[64];
    int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::vector<std::string> lines;
    if (symbols == nullptr) return lines;
    for (int i = 0; i < count; ++i) lines.emplace_back(symbols[i]);
    std::free(symbols);
    return lines;
}

void blankLines() {
    for (int i = 0; i < 3; ++i) TLOG_DEBUG("");
}

}  // namespace

std::shared_ptr<LeakDetector> LeakDetector::instance() {
    static std::shared_ptr<LeakDetector> detector(new LeakDetector());
    return detector;
}

LeakDetector::LeakDetector() : queue_(kit::DispatchQueue::makeSerial("LeakDetector")) {}

std::string LeakDetector::describeObject(const char* typeName, const void* address) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string text = fmt::format("<{}: {}>", status == 0 && readable ? readable : typeName, address);
    std::free(readable);
    return text;
}

void LeakDetector::trackObject(std::weak_ptr<const void> object, const std::string& description,
                               const std::string& comment) {
    if (!active_) return;
    LeakRef ref{std::move(object), kit::Clock::nowSinceReferenceDate(), description + " //" + comment, callStack()};
    queue_->async([self = shared_from_this(), ref = std::move(ref)]() mutable {
        self->refSet_.push_back(std::move(ref));
        // Already on the queue: arm at once rather than through startReporting().
        if (self->refSet_.size() == 1 && self->timer_ == 0) self->armTimer();
    });
}

void LeakDetector::startReporting() {
    queue_->async([self = shared_from_this()] {
        if (self->timer_ == 0) self->armTimer();
    });
}

// On the queue: the next report in 10 seconds; the timer holds the detector weakly.
void LeakDetector::armTimer() {
    std::weak_ptr<LeakDetector> weak = weak_from_this();
    timer_ = kit::Clock::scheduleAfter(kReportInterval, [weak] {
        auto self = weak.lock();
        if (self == nullptr) return;
        self->queue_->async([self] {
            if (self->timer_ == 0) return;
            self->armTimer();
            if (self->active_) self->writeReport();
        });
    });
}

void LeakDetector::stopReporting() {
    queue_->async([self = shared_from_this()] { self->stopTimer(); });
}

void LeakDetector::stopTimer() {
    if (timer_ != 0) kit::Clock::cancel(timer_);
    timer_ = 0;
}

void LeakDetector::printStaleObects() {
    if (!active_) return;
    queue_->async([self = shared_from_this()] { self->writeReport(); });
}

void LeakDetector::writeReport() {
    blankLines();
    TLOG_DEBUG("{}", kRule);
    double now = kit::Clock::nowSinceReferenceDate();
    std::vector<LeakRef> kept;
    std::vector<LeakRef> released;
    for (auto& ref : refSet_) {
        if (ref.object.expired()) {
            released.push_back(std::move(ref));
            continue;
        }
        double age = now - ref.timestamp;
        if (age > kStaleAge) TLOG_DEBUG("[LeakDetector] Stale object:\t{}\t{:.2f} sec ago", ref.comment, age);
        kept.push_back(std::move(ref));
    }
    TLOG_DEBUG("{}", kRule);
    refSet_ = std::move(kept);
    for (const auto& ref : released) TLOG_DEBUG("[LeakDetector] Removing released reference:\t{}", ref.comment);
    TLOG_DEBUG("{}", kRule);
    TLOG_DEBUG("[LeakDetector] Tracking {} objects", refSet_.size());
    TLOG_DEBUG("{}", kRule);
    blankLines();
    if (refSet_.empty()) stopTimer();
}

void LeakDetector::flush() { queue_->sync([] {}); }

size_t LeakDetector::trackedCount() {
    size_t count = 0;
    queue_->sync([&] { count = refSet_.size(); });
    return count;
}

}  // namespace tovik
