#pragma once

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>

namespace tovik::kit {

// A one-shot or repeating timer whose block runs on one run loop's thread. Time
// comes from kit::Clock: the first firing is `interval` seconds after scheduling,
// a repeating timer fires again every interval after its previous due time, and
// every firing that falls due is delivered, in due order (under the manual clock
// advance() queues them all; pumping the loop then runs them).
//
// A scheduled timer keeps itself alive until it is invalidated or, when one-shot,
// has fired; a timer whose run loop has finished invalidates itself. A repeating
// timer needs a positive interval; with 0 or less it fires once.
// invalidate() may be called from any thread, also from the timer's own block;
// after it returns on the loop's thread the block runs no more.
class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<RunLoopTimer> schedule(std::shared_ptr<RunLoop> loop, double interval, bool repeats,
                                                  Block block);
    // On the calling thread's run loop.
    static std::shared_ptr<RunLoopTimer> scheduledTimer(double interval, bool repeats, Block block) {
        return schedule(RunLoop::current(), interval, repeats, std::move(block));
    }
    // With a weakly held target: the block gets the target while it lives; once the
    // target is gone the timer invalidates itself without firing.
    template <class Target>
    static std::shared_ptr<RunLoopTimer> schedule(std::shared_ptr<RunLoop> loop, double interval, bool repeats,
                                                  std::weak_ptr<Target> target,
                                                  std::function<void(Target&)> block) {
        return make(std::move(loop), interval, repeats, [target = std::move(target), block = std::move(block)] {
            std::shared_ptr<Target> strong = target.lock();
            if (!strong) return false;
            block(*strong);
            return true;
        });
    }

    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }

    RunLoopTimer(const RunLoopTimer&) = delete;
    RunLoopTimer& operator=(const RunLoopTimer&) = delete;

private:
    // The block answers false when the timer is to end instead of firing.
    using Firing = std::function<bool()>;
    RunLoopTimer(std::shared_ptr<RunLoop> loop, double interval, bool repeats, Firing firing);
    static std::shared_ptr<RunLoopTimer> make(std::shared_ptr<RunLoop> loop, double interval, bool repeats,
                                              Firing firing);
    void armLocked();
    void onDue();
    void fireOnLoop();

    const std::shared_ptr<RunLoop> loop_;
    const double interval_;
    const bool repeats_;
    mutable std::mutex mutex_;
    Firing firing_;  // empty once invalid
    Clock::TimerId clockTimer_ = 0;
};

}  // namespace tovik::kit
