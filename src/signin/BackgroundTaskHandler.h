#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

// Runs one block inside a background task of the platform, on the high-priority
// global queue, and ends the task when the block returns. A class that keeps one
// task at a time has its own static flag, which its subclasses share, and passes it
// to execute(); the others pass nullptr. The expiry, on the main thread, sets
// endTask(), which the blocks poll between their sleeps on kit::Clock, and ends
// the platform task. The object stays alive until its block has returned.
// execute() may be called from any thread.
class BackgroundTaskHandler : public std::enable_shared_from_this<BackgroundTaskHandler> {
public:
    static constexpr double kRemainingTimeLogCap = 300;

    explicit BackgroundTaskHandler(std::string taskName);
    virtual ~BackgroundTaskHandler() = default;

    const std::string& taskName() const { return taskName_; }
    // Subclasses start their work here; the base only logs.
    virtual bool run();
    // Refused (NO, with "already running") while oneInstance is set, and when the
    // platform refuses the background task; else sets the flag, runs the block
    // asynchronously and clears the flag and ends the task after it. oneInstance
    // may be nullptr: any number may run.
    bool execute(std::atomic<bool>* oneInstance, std::function<void()> block);
    // The platform ended the background time.
    bool endTask() const { return endTask_; }
    // The platform's remaining background time capped at 300 s, for log lines.
    static float remainingBackgroundTime();
    // The platform's remaining background time, uncapped.
    static double platformRemainingTime();

protected:
    // Waits the seconds on kit::Clock; returns early when the background time ends.
    void sleep(double seconds);

private:
    void onExpired();

    const std::string taskName_;
    std::atomic<bool> endTask_{false};
    // The platform task of the running block; set before the expiry can come.
    std::atomic<uint64_t> backgroundTask_{0};
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
};

}  // namespace tovik
