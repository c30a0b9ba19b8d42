#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tovik::kit {

// The threads behind the global queues and the serial queues. A job waits only
// until a thread is free; a new thread starts whenever every thread is busy, up
// to kMaxThreads, so jobs that block (waits, blocking reads) do not starve the
// others. Waiting jobs start by priority, then in the order they came. Threads
// stay for the life of the process. submit() may be called from any thread.
class WorkerPool {
public:
    static constexpr std::size_t kPriorities = 4;  // 0 is the highest
    static constexpr std::size_t kMaxThreads = 64;
    static constexpr const char* kThreadName = "Tovik_Worker";

    static WorkerPool& shared();

    void submit(std::size_t priority, std::function<void()> job);

private:
    WorkerPool() = default;
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<std::deque<std::function<void()>>, kPriorities> jobs_;
    std::size_t waitingJobs_ = 0;
    std::size_t idleThreads_ = 0;
    std::size_t threads_ = 0;
};

}  // namespace tovik::kit
