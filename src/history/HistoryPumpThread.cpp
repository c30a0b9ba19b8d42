/*
 * Runs the given pump on a thread of its own, which takes its running name before the pump starts;
 * joining goes through the thread's stop.
 */
#include "history/HistoryPumpThread.h"

#include "kit/ThreadName.h"
#include "kit/runloop/Thread.h"

namespace tovik {

HistoryPumpThread::HistoryPumpThread(std::function<void()> pump)
    : thread_(kit::Thread::start(kName, [pump = std::move(pump)] {
          kit::setCurrentThreadName(kRunningName);
          pump();
      })) {}

HistoryPumpThread::~HistoryPumpThread() = default;

void HistoryPumpThread::join() { thread_->stop(); }

}  // namespace tovik
