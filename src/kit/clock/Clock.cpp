#include "kit/clock/Clock.h"

#include "kit/ThreadName.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <time.h>

namespace tovik::kit {
namespace {

// Timed waits on the manual clock whose time has not run out (pendingWaiters()).
std::atomic<std::size_t> manualWaiters{0};

double realWall() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Timers and manual time count whole nanoseconds, so that manual time moved by
// decimal steps (0.049 s, then 0.001 s) reaches a deadline set as their sum (0.05 s)
// exactly: sums of binary fractions of an uptime-sized number are not exact.
using Nanos = int64_t;

Nanos toNanos(double seconds) {
    // Beyond about 290 years a timer is as good as never due.
    constexpr double kLongest = 9e9;
    if (!(seconds < kLongest)) return std::numeric_limits<Nanos>::max() / 2;
    if (seconds <= -kLongest) return std::numeric_limits<Nanos>::min() / 2;
    return std::llround(seconds * 1e9);
}

double toSeconds(Nanos nanos) { return static_cast<double>(nanos) / 1e9; }

Nanos realMonotonic() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

double realBootTime() {
    timespec sinceBoot{};
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    return realWall() - (double(sinceBoot.tv_sec) + double(sinceBoot.tv_nsec) / 1e9);
}

// Timers ordered by deadline, then by the order they were made.
class TimerTable {
public:
    static TimerTable& get() {
        // Never destroyed: timers may be scheduled and fired until the process ends.
        static TimerTable* table = new TimerTable();
        return *table;
    }

    // The readings take no lock: real time comes from the system, manual time from
    // atomics that advance() and the mode changes publish under the lock.
    double monotonic() const {
        return toSeconds(manual_.load(std::memory_order_acquire) ? manualMonotonic_.load(std::memory_order_acquire)
                                                                 : realMonotonic());
    }

    double wall() const {
        return manual_.load(std::memory_order_acquire) ? manualWall_.load(std::memory_order_acquire) : shiftedWall();
    }

    double bootTime() const {
        return manual_.load(std::memory_order_acquire) ? manualBootTime_.load(std::memory_order_acquire)
                                                       : realBootTime() + realWallShift_.load(std::memory_order_acquire);
    }

    bool isManual() const { return manual_.load(std::memory_order_acquire); }

    double shiftedWall() const { return realWall() + realWallShift_.load(std::memory_order_acquire); }

    void useManualTime(double wallSince1970) {
        std::lock_guard lock(mutex_);
        if (!manual_.load(std::memory_order_relaxed)) {
            manualMonotonic_.store(realMonotonic(), std::memory_order_relaxed);
            manualBootTime_.store(realBootTime() + realWallShift_.load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
        }
        manualMonotonicAnchor_ = manualMonotonic_.load(std::memory_order_relaxed);
        manualWallAtAnchor_ = wallSince1970 < 0 ? shiftedWall() : wallSince1970;
        publishManualWallLocked();
        manual_.store(true, std::memory_order_release);
        wake_.notify_all();
    }

    void shiftWallTime(double seconds) {
        std::lock_guard lock(mutex_);
        if (!manual_.load(std::memory_order_relaxed)) {
            realWallShift_.store(realWallShift_.load(std::memory_order_relaxed) + seconds, std::memory_order_release);
            return;
        }
        manualWallAtAnchor_ += seconds;
        manualBootTime_.store(manualBootTime_.load(std::memory_order_relaxed) + seconds, std::memory_order_release);
        publishManualWallLocked();
    }

    Clock::TimerId schedule(double seconds, std::function<void()> fire) {
        std::lock_guard lock(mutex_);
        Clock::TimerId id = ++lastId_;
        const Nanos now = nowLocked();
        const Nanos deadline = now + (seconds > 0 ? toNanos(seconds) : 0);
        auto placed = timers_.emplace(Key{deadline, id}, std::move(fire)).first;
        deadlines_.emplace(id, deadline);
        startThreadLocked();
        // The thread sleeps until the earliest deadline: only a new earliest one
        // changes its wait (most timers are time-outs far beyond it). Under manual
        // time it fires nothing, and a wake-up would only cost the scheduling thread
        // a system call and take a processor from other work.
        if (placed == timers_.begin() && !manual_.load(std::memory_order_relaxed)) wake_.notify_all();
        return id;
    }

    bool cancel(Clock::TimerId id) {
        std::unique_lock lock(mutex_);
        auto found = deadlines_.find(id);
        if (found == deadlines_.end()) {
            // A timer that fires right now on another thread may still touch what its
            // owner is about to free: wait until it is done.
            fired_.wait(lock, [&] { return firingId_ != id || firingThread_ == std::this_thread::get_id(); });
            return false;
        }
        timers_.erase(Key{found->second, id});
        deadlines_.erase(found);
        return true;
    }

    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return timers_.size();
    }

    std::vector<double> pendingDelays() {
        std::lock_guard lock(mutex_);
        const Nanos now = nowLocked();
        std::vector<double> delays;
        delays.reserve(timers_.size());
        for (const auto& timer : timers_) delays.push_back(toSeconds(timer.first.deadline - now));
        return delays;
    }

    void advance(double seconds) {
        std::unique_lock lock(mutex_);
        if (!manual_.load(std::memory_order_relaxed) || seconds < 0) return;
        const Nanos target = manualMonotonic_.load(std::memory_order_relaxed) + toNanos(seconds);
        while (!timers_.empty() && timers_.begin()->first.deadline <= target) {
            if (timers_.begin()->first.deadline > manualMonotonic_.load(std::memory_order_relaxed))
                moveManualTimeLocked(timers_.begin()->first.deadline);
            fireFirstLocked(lock);
        }
        moveManualTimeLocked(target);
    }

private:
    struct Key {
        Nanos deadline;
        Clock::TimerId id;
        bool operator<(const Key& other) const {
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };

    Nanos nowLocked() const {
        return manual_.load(std::memory_order_relaxed) ? manualMonotonic_.load(std::memory_order_relaxed)
                                                       : realMonotonic();
    }

    void moveManualTimeLocked(Nanos monotonic) {
        manualMonotonic_.store(monotonic, std::memory_order_release);
        publishManualWallLocked();
    }

    // Manual wall time is the wall time given at an anchor plus the time moved since:
    // a whole start stays whole, and steps of binary fractions add exactly.
    void publishManualWallLocked() {
        manualWall_.store(
            manualWallAtAnchor_ + toSeconds(manualMonotonic_.load(std::memory_order_relaxed) - manualMonotonicAnchor_),
            std::memory_order_release);
    }

    void fireFirstLocked(std::unique_lock<std::mutex>& lock) {
        auto first = timers_.begin();
        Clock::TimerId id = first->first.id;
        std::function<void()> fire = std::move(first->second);
        timers_.erase(first);
        deadlines_.erase(id);
        firingId_ = id;
        firingThread_ = std::this_thread::get_id();
        lock.unlock();
        fire();
        lock.lock();
        firingId_ = 0;
        fired_.notify_all();
    }

    void startThreadLocked() {
        if (threadStarted_) return;
        threadStarted_ = true;
        thread_ = std::thread([this] { run(); });
    }

public:
    void endThread() {
        std::thread ending;
        {
            std::lock_guard lock(mutex_);
            // Not started, ended by another caller now, or asked from a timer of its own.
            if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
            endingThread_ = true;
            wake_.notify_all();
            ending = std::move(thread_);
        }
        ending.join();
        std::lock_guard lock(mutex_);
        endingThread_ = false;
        threadStarted_ = false;
    }

private:
    // Real mode: fires due timers on this thread. Manual mode: sleeps until real mode
    // comes back, which it never does in practice.
    void run() {
        setCurrentThreadName("Tovik_Clock");
        std::unique_lock lock(mutex_);
        for (;;) {
            if (endingThread_) return;
            if (manual_.load(std::memory_order_relaxed) || timers_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const Nanos wait = timers_.begin()->first.deadline - realMonotonic();
            if (wait > 0) {
                wake_.wait_for(lock, std::chrono::nanoseconds(wait));
                continue;
            }
            fireFirstLocked(lock);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable fired_;
    std::map<Key, std::function<void()>> timers_;
    std::map<Clock::TimerId, Nanos> deadlines_;
    Clock::TimerId lastId_ = 0;
    Clock::TimerId firingId_ = 0;
    std::thread::id firingThread_;
    bool threadStarted_ = false;
    bool endingThread_ = false;
    std::thread thread_;
    // Changed under mutex_ only; read without it.
    std::atomic<bool> manual_{false};
    std::atomic<Nanos> manualMonotonic_{0};
    std::atomic<double> manualWall_{0};
    std::atomic<double> manualBootTime_{0};
    // What the device's clock was set by in real mode: the system's wall time plus it.
    std::atomic<double> realWallShift_{0};
    // Under mutex_.
    Nanos manualMonotonicAnchor_ = 0;
    double manualWallAtAnchor_ = 0;
};

}  // namespace

double Clock::now() { return TimerTable::get().wall(); }
double Clock::nowSinceReferenceDate() { return now() - kReferenceDateSince1970; }
double Clock::monotonic() { return TimerTable::get().monotonic(); }
double Clock::bootTime() { return TimerTable::get().bootTime(); }
void Clock::useManualTime(double wallSince1970) { TimerTable::get().useManualTime(wallSince1970); }
bool Clock::isManual() { return TimerTable::get().isManual(); }
void Clock::advance(double seconds) { TimerTable::get().advance(seconds); }
void Clock::shiftWallTime(double seconds) { TimerTable::get().shiftWallTime(seconds); }
std::size_t Clock::pendingTimers() { return TimerTable::get().pending(); }
std::size_t Clock::pendingWaiters() { return manualWaiters.load(); }

std::vector<double> Clock::pendingTimerDelays() { return TimerTable::get().pendingDelays(); }

Clock::TimerId Clock::scheduleAfter(double seconds, std::function<void()> fire) {
    return TimerTable::get().schedule(seconds, std::move(fire));
}

bool Clock::cancel(TimerId id) { return TimerTable::get().cancel(id); }
void Clock::endTimerThread() { TimerTable::get().endThread(); }

namespace detail {

std::shared_ptr<ManualWait> startManualWait(std::condition_variable& cv, std::mutex& mutex, double seconds,
                                            Clock::TimerId& timer) {
    auto wait = std::make_shared<ManualWait>();
    wait->mutex = &mutex;
    wait->cv = &cv;
    ++manualWaiters;
    timer = Clock::scheduleAfter(seconds, [wait] {
        {
            std::lock_guard lock(*wait->mutex);
            wait->expired = true;
            // Uncounted before advance() returns, so that a test's next look at the
            // count sees only waits that are still to come.
            endManualWait(*wait);
        }
        wait->cv->notify_all();
    });
    return wait;
}

void endManualWait(ManualWait& wait) {
    if (!std::exchange(wait.counted, false)) return;
    --manualWaiters;
}

bool realWaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double seconds,
                 const std::function<bool()>& done) {
    return cv.wait_for(lock, std::chrono::duration<double>(seconds), done);
}

}  // namespace detail
}  // namespace tovik::kit
