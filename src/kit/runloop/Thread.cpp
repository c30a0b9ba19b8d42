#include "kit/runloop/Thread.h"

#include "kit/ThreadName.h"

#include <future>

namespace tovik::kit {

std::shared_ptr<Thread> Thread::start(std::string name, std::function<void()> body) {
    std::shared_ptr<Thread> thread(new Thread(std::move(name)));
    // Shared: start() may return while set_value() still runs on the new thread.
    auto loopMade = std::make_shared<std::promise<std::shared_ptr<RunLoop>>>();
    auto loop = loopMade->get_future();
    thread->thread_ = std::thread([name = thread->name_, body = std::move(body), loopMade]() mutable {
        setCurrentThreadName(name);
        std::shared_ptr<RunLoop> runLoop = RunLoop::current();
        loopMade->set_value(runLoop);
        loopMade.reset();
        if (body)
            body();
        else
            runLoop->run();
        runLoop->finish();
    });
    thread->runLoop_ = loop.get();
    return thread;
}

Thread::~Thread() {
    stop();
    // Only when the last owner let go on the thread itself: it ends on its own.
    if (thread_.joinable()) thread_.detach();
}

void Thread::stop() {
    runLoop_->stop();
    if (isCurrent()) return;
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

}  // namespace tovik::kit
