#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"

namespace tovik {

// One tracked object: held weakly, with when tracking began (seconds since the
// reference date), its description and the caller's stack.
struct LeakRef {
    std::weak_ptr<const void> object;
    double timestamp = 0;
    std::string comment;
    std::vector<std::string> stackTrace;
};

// A development aid: remembers objects handed to it and, every 10 seconds, lists in
// the debug log those still alive more than 10 seconds after they were handed in.
// Inactive after creation; nothing in the system switches it on. track() may be
// called on any thread; the set, the timer and the report live on the serial queue
// "LeakDetector".
class LeakDetector : public std::enable_shared_from_this<LeakDetector> {
public:
    static constexpr double kReportInterval = 10.0;
    static constexpr double kStaleAge = 10.0;

    static std::shared_ptr<LeakDetector> instance();

    template <class T>
    void track(const std::shared_ptr<T>& object, const std::string& comment = "") {
        trackObject(object, describe(object), comment);
    }
    void trackObject(std::weak_ptr<const void> object, const std::string& description, const std::string& comment);

    void startReporting();
    void stopReporting();
    void printStaleObects();

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // Waits until the work queued so far on the detector's queue has run.
    void flush();
    size_t trackedCount();

private:
    LeakDetector();
    template <class T>
    static std::string describe(const std::shared_ptr<T>& object) {
        return describeObject(typeid(T).name(), object.get());
    }
    static std::string describeObject(const char* typeName, const void* address);
    // These three run on the queue.
    void writeReport();
    void armTimer();
    void stopTimer();

    std::shared_ptr<kit::DispatchQueue> queue_;
    std::vector<LeakRef> refSet_;   // on queue_
    std::atomic<bool> active_{false};
    kit::Clock::TimerId timer_ = 0;  // on queue_; 0 when not reporting
};

}  // namespace tovik
