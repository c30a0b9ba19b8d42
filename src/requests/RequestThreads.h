#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tovik {

class NetworkDialogue;

// The threads asynchronous requests run on, one each, so that a request waiting
// as long as its time-out takes no worker from the others. The process's orderly
// end (kit::ProcessEnd) cancels every request still running and waits until its
// thread has ended the request's work, so that none runs on into the exit. Any thread.
class RequestThreads {
public:
    static RequestThreads& shared();

    // Runs run on a new thread for the request; false, with nothing started, when
    // no thread could be made.
    bool start(const std::shared_ptr<NetworkDialogue>& request, std::function<void()> run);
    // Cancels each running request, then waits for at most bound of real time until
    // every thread has ended its request's work (each then ends by itself). False
    // when one still ran then.
    bool endAll(std::chrono::nanoseconds bound);
    // endAll() as the process ends (kit::ProcessEnd runs it, and the hub's shut-down
    // once its own threads no longer start requests), bounded by a little more than
    // a request takes to see its cancel; what still runs then is logged.
    void end();
    std::size_t running() const;

private:
    RequestThreads();

    mutable std::mutex mutex_;
    std::condition_variable someEnded_;
    std::uint64_t nextId_ = 0;
    // Each running thread's request, by the thread's number.
    std::map<std::uint64_t, std::weak_ptr<NetworkDialogue>> running_;
};

}  // namespace tovik
