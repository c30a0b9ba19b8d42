#pragma once

#include <functional>
#include <memory>

namespace tovik::kit {
class RunLoopTimer;
}

namespace tovik::kit::ui {

// One screen change under way: the will-calls are made when it begins, the finish
// (the did-calls) runs when its time on kit::Clock has passed, on the main run
// loop. A change that begins while another is under way ends that one at once
// first, so the calls of two changes never interleave. Main thread only.
class Transition {
public:
    Transition() = default;
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // seconds of 0 or less: finishes before returning.
    void begin(double seconds, std::function<void()> finish);
    void finishNow();
    bool isRunning() const { return finish_ != nullptr; }

private:
    std::function<void()> finish_;
    std::shared_ptr<RunLoopTimer> timer_;
};

}  // namespace tovik::kit::ui
