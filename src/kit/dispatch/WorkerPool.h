#pragma once

#include <array>
#include <chrono>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "kit/Wakeup.h"

namespace tovik::kit {

// The threads behind the global queues and the serial queues. Waiting jobs start
// by priority, then in the order they came; the thread that became free last
// takes the next job, so that busy work stays on warm threads. Up to one thread per processor starts
// as soon as a job finds no free thread; beyond that a thread is added only when
// the waiting jobs have not moved for a moment (the running jobs block: waits,
// blocking reads), up to kMaxThreads, so that blocking jobs do not starve the
// others. Threads stay until endThreads(), which the process's orderly end calls;
// a later job starts them again. submit() may be called from any thread.
class WorkerPool {
public:
    static constexpr std::size_t kPriorities = 4;  // 0 is the highest
    static constexpr std::size_t kMaxThreads = 64;
    static constexpr const char* kThreadName = "Tovik_Worker";

    static WorkerPool& shared();

    void submit(std::size_t priority, std::function<void()> job);

    // Waits until no job waits or runs, for at most `bound` of real time, then ends
    // the idle threads and joins them, so that none runs on into the process's exit.
    // Answers whether the pool went quiet; a thread whose job still runs at the bound
    // is left to finish it. Not from a job of the pool.
    bool endThreads(std::chrono::nanoseconds bound);

private:
    WorkerPool();
    // One thread; it sleeps on its own Wakeup so that it can be woken alone, by a
    // submit() that has let go of the pool's lock (the woken thread takes it first).
    struct Worker {
        Wakeup wakeup;
        std::atomic<bool> woken{false};
    };

    // Queues the job; answers the idle worker to wake once the lock is let go.
    Worker* submitLocked(std::size_t priority, std::function<void()> job);
    void startThreadLocked();
    bool jobsAreStuckLocked() const {
        return waitingJobs_ > idle_.size() + startingThreads_ && threads_ < kMaxThreads;
    }
    void work();
    void watch();
    bool quietLocked() const { return waitingJobs_ == 0 && idle_.size() == threads_ && startingThreads_ == 0; }

    const std::size_t promptThreads_;
    std::mutex mutex_;
    std::condition_variable watchWake_;
    std::vector<Worker*> idle_;  // the last one became free last
    std::array<std::deque<std::function<void()>>, kPriorities> jobs_;
    std::size_t waitingJobs_ = 0;
    std::size_t startingThreads_ = 0;
    // Threads whose job has ended and that have not taken the lock again yet; they
    // change it without the lock but always take the lock before they idle.
    std::atomic<std::size_t> returningThreads_{0};
    std::size_t threads_ = 0;
    std::uint64_t startedJobs_ = 0;
    bool watching_ = false;
    // endThreads(): idle threads leave instead of sleeping on; the threads to join.
    bool ending_ = false;
    std::mutex endMutex_;
    std::condition_variable quiet_;
    std::vector<std::thread> started_;
    std::thread watcher_;
};

}  // namespace tovik::kit
