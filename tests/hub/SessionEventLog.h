#pragma once

#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/runloop/RunLoop.h"

#include "support/Eventually.h"
#include "support/Recorder.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tovik::test {

// The hub's events as a screen receives them, on the main run loop, which the
// queries below run first.
class SessionEventLog : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events_.add(event); }

    std::vector<std::shared_ptr<const Event>> events() const {
        kit::RunLoop::main()->runUntilIdle();
        return events_.values();
    }
    std::vector<int> types() const {
        std::vector<int> types;
        for (const auto& event : events()) types.push_back(event->type());
        return types;
    }
    int count(int type) const {
        const auto all = types();
        return static_cast<int>(std::count(all.begin(), all.end(), type));
    }
    // The codes of the ErrorEvents, in order.
    std::vector<int> errorCodes() const {
        std::vector<int> codes;
        for (const auto& event : events())
            if (event->type() == EVENT_ERROR) codes.push_back(event->errorCode());
        return codes;
    }
    std::shared_ptr<const ErrorEvent> lastError() const {
        std::shared_ptr<const ErrorEvent> last;
        for (const auto& event : events())
            if (auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) last = error;
        return last;
    }
    // The seconds of the countdown events other than 0 (a stop), in order.
    std::vector<int> countdowns() const {
        std::vector<int> seconds;
        for (const auto& event : events())
            if (auto countdown = std::dynamic_pointer_cast<const CountDownEvent>(event);
                countdown && countdown->secondsRemaining() > 0)
                seconds.push_back(countdown->secondsRemaining());
        return seconds;
    }
    template <class T>
    std::vector<std::shared_ptr<const T>> all() const {
        std::vector<std::shared_ptr<const T>> found;
        for (const auto& event : events())
            if (auto typed = std::dynamic_pointer_cast<const T>(event)) found.push_back(typed);
        return found;
    }
    // Waits until count events of the type have come (real time, bounded only
    // against hanging).
    bool waitFor(int type, int wanted = 1, double boundSeconds = kHangBoundSeconds) const {
        return eventually([&] { return count(type) >= wanted; }, boundSeconds);
    }

private:
    Recorder<std::shared_ptr<const Event>> events_;
};

}  // namespace tovik::test
