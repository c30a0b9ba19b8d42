#include "requests/RequestThreads.h"

#include "kit/app/ProcessEnd.h"
#include "kit/log/Log.h"
#include "foundation/Signaler.h"
#include "requests/NetworkDialogue.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tovik {

namespace {

// Longer than a request takes to see its cancel (one pass and its wait).
constexpr std::chrono::seconds kEndBound{5};

}  // namespace

RequestThreads& RequestThreads::shared() {
    static auto* threads = new RequestThreads();  // lives for the process: its threads may outlast statics
    return *threads;
}

RequestThreads::RequestThreads() {
    kit::ProcessEnd::add([this] { end(); });
}

void RequestThreads::end() {
    if (!endAll(kEndBound))
        TLOG_ERROR("[ND] process end: {} requests still running after {} s, left running", running(),
                   kEndBound.count());
}

bool RequestThreads::start(const std::shared_ptr<NetworkDialogue>& request, std::function<void()> run) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    try {
        // Detached: the end waits for the entry to go, and nothing of ours runs on
        // the thread after that.
        std::thread([this, id, run = std::move(run)]() mutable {
            run();
            run = nullptr;  // what it holds (the request) goes before the thread says it ends
            std::lock_guard ending(mutex_);
            running_.erase(id);
            someEnded_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    // The thread cannot look for its entry before this, as it takes the lock first.
    running_.emplace(id, request);
    return true;
}

bool RequestThreads::endAll(std::chrono::nanoseconds bound) {
    std::vector<std::shared_ptr<NetworkDialogue>> requests;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, running] : running_)
            if (auto request = running.lock()) requests.push_back(std::move(request));
    }
    // Outside the lock: the last hold of a request may be this one. The wake ends
    // the wait between passes, which on a manual clock nobody may move any more.
    for (const auto& request : requests) {
        request->cancel();
        request->event()->eventNotifyEx();
    }
    requests.clear();
    std::unique_lock lock(mutex_);
    return someEnded_.wait_for(lock, bound, [this] { return running_.empty(); });
}

std::size_t RequestThreads::running() const {
    std::lock_guard lock(mutex_);
    return running_.size();
}

}  // namespace tovik
