#pragma once

#include <chrono>
#include <functional>

namespace tovik::kit {

// The orderly end of a process: before main returns, every thread its parts
// started is stopped and joined, so that none still runs while the static objects
// and the libraries' exit handlers go. A part that starts threads of its own adds
// how to end them; the kit's own threads end after all of those. Any thread but
// one of those that end.
class ProcessEnd {
public:
    // Ends added later run first: a part added after another may still use it.
    static void add(std::function<void()> end);
    // Runs each end added so far once, then endKitThreads() with a bound that is
    // longer than any worker's job takes and shorter than a request's time-out.
    static void run();
    // The kit's threads, each after those that hand it work: the clock's timer
    // thread, the audio device's callback thread, then the worker pool's threads
    // once their jobs have run out within the bound. False when a worker was still
    // busy then; that one is left to finish its job.
    static bool endKitThreads(std::chrono::nanoseconds bound);
    static constexpr std::chrono::seconds kWorkBound{5};
};

}  // namespace tovik::kit
