#pragma once

#include "kit/runloop/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tovik::kit {

// A named thread with its own run loop. Without a body it runs its run loop until
// stop(); with a body it runs the body, which may run RunLoop::current() itself and
// should return once stop() has stopped that loop.
//
// The name is kept in full (currentThreadName()); the operating system gets it
// shortened to 15 bytes. All operations may be called from any thread.
class Thread {
public:
    static std::shared_ptr<Thread> start(std::string name, std::function<void()> body = {});
    // Stops the thread and waits for it to end (see stop()).
    ~Thread();

    const std::string& name() const { return name_; }
    // The thread's run loop; it exists from start() on.
    const std::shared_ptr<RunLoop>& runLoop() const { return runLoop_; }
    bool isCurrent() const { return runLoop_->isCurrent(); }

    bool perform(RunLoop::Block block) { return runLoop_->perform(std::move(block)); }
    bool performAndWait(RunLoop::Block block) { return runLoop_->performAndWait(std::move(block)); }

    // Stops the run loop and waits until the thread has ended; called on the thread
    // itself it only stops the loop. Later calls do nothing more.
    void stop();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    explicit Thread(std::string name) : name_(std::move(name)) {}

    const std::string name_;
    std::shared_ptr<RunLoop> runLoop_;
    std::thread thread_;
    std::mutex joinMutex_;
};

}  // namespace tovik::kit
