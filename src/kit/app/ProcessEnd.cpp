/*
 * Collects the closing actions of a process and runs them newest first, then ends the kit's own
 * threads. The list is shared between threads and guarded by its mutex.
 */
#include "kit/app/ProcessEnd.h"

#include "kit/audio/AudioDevice.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/WorkerPool.h"
#include "kit/log/Log.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tovik::kit {

namespace {

struct Ends {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

Ends& ends() {
    static auto* all = new Ends();  // lives for the process: run() may come from a static's end
    return *all;
}

}  // namespace

void ProcessEnd::add(std::function<void()> end) {
    std::lock_guard lock(ends().mutex);
    ends().list.push_back(std::move(end));
}

void ProcessEnd::run() {
    std::vector<std::function<void()>> taken;
    {
        std::lock_guard lock(ends().mutex);
        // Taking the list out lets the ends run without the lock. An end that calls add() does not
        // deadlock, and what it adds waits for another run(); a second run() does not repeat
        // these.
        taken.swap(ends().list);
    }
    for (auto end = taken.rbegin(); end != taken.rend(); ++end) (*end)();
    if (!endKitThreads(kWorkBound))
        TLOG_ERROR("[QC] process end: worker threads still busy after {} s, left running", kWorkBound.count());
}

bool ProcessEnd::endKitThreads(std::chrono::nanoseconds bound) {
    Clock::endTimerThread();
    audio::AudioDevice::instance().endCallbackThread();
    return WorkerPool::shared().endThreads(bound);
}

}  // namespace tovik::kit
