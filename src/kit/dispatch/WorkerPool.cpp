#include "kit/dispatch/WorkerPool.h"

#include "kit/ThreadName.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tovik::kit {
namespace {
// How long waiting jobs may stand still before the pool adds a thread. Real time:
// this is the pool's own scheduling, not a timer of the system, and it must work
// under the manual clock too.
constexpr auto kStuckFor = std::chrono::milliseconds(2);
}  // namespace

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads live until the process ends.
    static auto* pool = new WorkerPool();
    return *pool;
}

WorkerPool::WorkerPool()
    : promptThreads_(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, kMaxThreads)) {}

void WorkerPool::submit(std::size_t priority, std::function<void()> job) {
    Worker* woken = nullptr;
    {
        std::lock_guard lock(mutex_);
        woken = submitLocked(priority, std::move(job));
    }
    if (woken) woken->wakeup.notify();
}

WorkerPool::Worker* WorkerPool::submitLocked(std::size_t priority, std::function<void()> job) {
    jobs_[std::min(priority, kPriorities - 1)].push_back(std::move(job));
    ++waitingJobs_;
    if (waitingJobs_ <= startingThreads_ + returningThreads_.load()) {
        // A thread on its way takes it: one that starts, or one whose job just ended
        // (a serial queue's drain that has just run out, say) and that looks for
        // work before it idles. Waking another would only cost two thread switches.
    } else if (ending_) {
        // endThreads() starts a thread for it once the others have ended.
    } else if (!idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        worker->woken.store(true);
        return worker;
    } else if (threads_ < promptThreads_) {
        startThreadLocked();
    } else if (jobsAreStuckLocked()) {
        if (!watching_) {
            watching_ = true;
            watcher_ = std::thread([this] { watch(); });
        }
        watchWake_.notify_one();
    }
    return nullptr;
}

void WorkerPool::startThreadLocked() {
    ++threads_;
    ++startingThreads_;
    started_.emplace_back([this] { work(); });
}

void WorkerPool::work() {
    setCurrentThreadName(kThreadName);
    Worker self;
    std::unique_lock lock(mutex_);
    --startingThreads_;
    for (;;) {
        if (waitingJobs_ == 0) {
            idle_.push_back(&self);
            if (quietLocked()) quiet_.notify_all();
            lock.unlock();
            // Only a submit() that took this thread out of the idle list ends the wait: a
            // late signal meant for an earlier sleep must not put it in the list twice.
            while (!self.woken.load()) self.wakeup.sleepUnless([&] { return self.woken.load(); });
            self.woken.store(false);
            lock.lock();
            if (ending_) return;
            if (waitingJobs_ == 0) continue;
        }
        std::function<void()> job;
        for (auto& jobs : jobs_) {
            if (jobs.empty()) continue;
            job = std::move(jobs.front());
            jobs.pop_front();
            break;
        }
        --waitingJobs_;
        ++startedJobs_;
        lock.unlock();
        job();
        returningThreads_.fetch_add(1);
        job = nullptr;
        // A job may have renamed its thread for its own work.
        if (currentThreadName() != kThreadName) setCurrentThreadName(kThreadName);
        lock.lock();
        returningThreads_.fetch_sub(1);
    }
}

// Adds a thread whenever waiting jobs have not moved for kStuckFor.
void WorkerPool::watch() {
    setCurrentThreadName("Tovik_Pool");
    std::unique_lock lock(mutex_);
    for (;;) {
        watchWake_.wait(lock, [this] { return ending_ || jobsAreStuckLocked(); });
        if (ending_) return;
        std::uint64_t started = startedJobs_;
        watchWake_.wait_for(lock, kStuckFor);
        if (!ending_ && jobsAreStuckLocked() && startedJobs_ == started) startThreadLocked();
    }
}

bool WorkerPool::endThreads(std::chrono::nanoseconds bound) {
    // One end at a time: a second would count the threads the first is joining.
    std::lock_guard ending(endMutex_);
    std::vector<std::thread> threads;
    std::thread watcher;
    {
        std::unique_lock lock(mutex_);
        // A job that still runs at the bound may need the others: none ends then.
        if (!quiet_.wait_for(lock, bound, [this] { return quietLocked(); })) return false;
        ending_ = true;
        // Every thread is idle now: each leaves as it wakes.
        for (Worker* worker : idle_) {
            worker->woken.store(true);
            worker->wakeup.notify();
        }
        watchWake_.notify_all();
        threads.swap(started_);
        watcher = std::move(watcher_);
    }
    for (auto& thread : threads) thread.join();
    if (watcher.joinable()) watcher.join();
    std::lock_guard lock(mutex_);
    ending_ = false;
    idle_.clear();
    threads_ = 0;
    watching_ = false;
    // Jobs submitted meanwhile.
    for (std::size_t i = 0; i < std::min(waitingJobs_, promptThreads_); ++i) startThreadLocked();
    return true;
}

}  // namespace tovik::kit
