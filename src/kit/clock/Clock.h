#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik::kit {

// The one source of time of the whole system: wall time, a monotonic clock, the
// boot time, and the timers that every delay, timeout and timed wait rests on.
//
// In real mode time flows by itself and due timers fire on the clock's own timer
// thread. In manual mode (tests) time stands still until advance() moves it; each
// timer that falls due fires on the thread that calls advance(), in deadline order,
// with the clock showing that timer's deadline while it fires.
//
// Timer callbacks must be short: they hand work on to a queue or a run loop.
// All operations are safe from any thread.
class Clock {
public:
    using TimerId = std::uint64_t;

    // Seconds between 1970-01-01 and 2001-01-01 UTC.
    static constexpr double kReferenceDateSince1970 = 978307200.0;

    // Wall time in seconds since 1970-01-01 UTC.
    static double now();
    // Wall time in seconds since the reference date 2001-01-01 UTC.
    static double nowSinceReferenceDate();
    // Seconds on a clock that never goes back; its epoch is arbitrary.
    static double monotonic();
    // The moment the machine booted, in seconds since 1970.
    static double bootTime();

    // Switches to manual time, starting from the given wall time (seconds since
    // 1970) or, when negative, from the current real wall time. Pending timers stay.
    static void useManualTime(double wallSince1970 = -1);
    static bool isManual();
    // Manual mode only: moves time forward, firing every timer that falls due.
    static void advance(double seconds);
    // Someone sets the device clock by the given seconds (either way). Wall time and
    // the boot time, which is a wall-clock moment, jump together; the monotonic clock
    // and the timers stay where they are. In real mode the wall time runs on from
    // there; the machine's own clock is not touched.
    static void shiftWallTime(double seconds);

    // Calls fire once, the given number of seconds from now (0 or less: as soon as
    // possible, that is at the next advance() in manual mode).
    static TimerId scheduleAfter(double seconds, std::function<void()> fire);
    // Drops a timer that has not fired yet. Answers whether it was still pending.
    // When the timer is firing on another thread right now, waits until it is done,
    // so that its owner may free what it uses: never cancel while holding a lock that
    // the timer's callback takes.
    static bool cancel(TimerId id);
    // The process's orderly end: the real-time timer thread stops once the timer firing
    // now is done, and is joined. Pending timers stay unfired until a later
    // scheduleAfter() starts the thread again. Manual time is not touched. From a
    // timer's own callback it does nothing.
    static void endTimerThread();
    // Number of timers that have not fired yet.
    static std::size_t pendingTimers();
    // Seconds until each timer that has not fired falls due, soonest first: lets a
    // test see that a time-out has begun before it moves manual time.
    static std::vector<double> pendingTimerDelays();
    // Number of threads in a timed wait on the manual clock whose time has not run
    // out. A wait counts from the moment it holds its timer until that timer fires
    // (within advance()) or the wait ends otherwise, and it keeps its mutex the whole
    // time it is not asleep: a test that sees the count it expects may move the clock
    // knowing the step reaches the waiting thread.
    static std::size_t pendingWaiters();

    // Waits on cv (whose mutex lock holds) until done() answers true or the given
    // number of seconds have passed on this clock. Answers done()'s last answer.
    template <class Predicate>
    static bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        double seconds, Predicate done);
};

namespace detail {
// Shared state of one timed wait in manual mode: the timer that ends it sets
// `expired` under the waiter's mutex, so the waiter cannot miss the wake-up.
// `counted` (under the same mutex) says the wait is still in pendingWaiters().
struct ManualWait {
    std::mutex* mutex = nullptr;
    std::condition_variable* cv = nullptr;
    bool expired = false;
    bool counted = true;
};
// Called with the mutex held, as is endManualWait.
std::shared_ptr<ManualWait> startManualWait(std::condition_variable& cv, std::mutex& mutex,
                                            double seconds, Clock::TimerId& timer);
void endManualWait(ManualWait& wait);
bool realWaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
                 const std::function<bool()>& done);
}  // namespace detail

template <class Predicate>
bool Clock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
                    Predicate done) {
    if (done()) return true;
    if (seconds <= 0) return done();
    if (!isManual()) return detail::realWaitFor(cv, lock, seconds, done);
    TimerId timer = 0;
    auto wait = detail::startManualWait(cv, *lock.mutex(), seconds, timer);
    while (!done() && !wait->expired) cv.wait(lock);
    bool result = done();
    detail::endManualWait(*wait);
    lock.unlock();
    cancel(timer);
    lock.lock();
    return result;
}

}  // namespace tovik::kit
