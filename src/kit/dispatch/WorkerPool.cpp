#include "kit/dispatch/WorkerPool.h"

#include "kit/ThreadName.h"

#include <thread>

namespace tovik::kit {

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads live until the process ends.
    static auto* pool = new WorkerPool();
    return *pool;
}

void WorkerPool::submit(std::size_t priority, std::function<void()> job) {
    bool startThread = false;
    {
        std::lock_guard lock(mutex_);
        jobs_[priority < kPriorities ? priority : kPriorities - 1].push_back(std::move(job));
        ++waitingJobs_;
        if (waitingJobs_ > idleThreads_ && threads_ < kMaxThreads) {
            ++threads_;
            ++idleThreads_;  // counted as idle from now on, so that it is not started twice
            startThread = true;
        }
    }
    if (startThread)
        std::thread([this] { work(); }).detach();
    else
        wake_.notify_one();
}

void WorkerPool::work() {
    setCurrentThreadName(kThreadName);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waitingJobs_ > 0; });
        --idleThreads_;
        std::function<void()> job;
        for (auto& jobs : jobs_) {
            if (jobs.empty()) continue;
            job = std::move(jobs.front());
            jobs.pop_front();
            break;
        }
        --waitingJobs_;
        lock.unlock();
        job();
        job = nullptr;
        // A job may have renamed its thread for its own work.
        if (currentThreadName() != kThreadName) setCurrentThreadName(kThreadName);
        lock.lock();
        ++idleThreads_;
    }
}

}  // namespace tovik::kit
