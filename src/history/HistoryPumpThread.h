#pragma once

#include <functional>
#include <memory>

namespace tovik {

namespace kit {
class Thread;
}

// The thread of one history store, which alone writes its database rows and ring
// file. Named "History pump" when made; the pump renames it once it runs.
class HistoryPumpThread {
public:
    static constexpr const char* kName = "History pump";
    static constexpr const char* kRunningName = "History_Runloop-";

    // Starts the thread running the pump, which returns once the store has ended.
    explicit HistoryPumpThread(std::function<void()> pump);
    // Waits for the pump to end, unless called on the thread itself.
    ~HistoryPumpThread();
    // Waits for the pump to end; on the thread itself it returns at once.
    void join();
    HistoryPumpThread(const HistoryPumpThread&) = delete;
    HistoryPumpThread& operator=(const HistoryPumpThread&) = delete;

private:
    std::shared_ptr<kit::Thread> thread_;
};

}  // namespace tovik
