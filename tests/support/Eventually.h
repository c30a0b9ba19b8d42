#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tovik::test {

// How long a test waits in real time for what must come: long enough that no busy
// machine reaches it, since it only keeps a broken test from hanging.
inline constexpr double kHangBoundSeconds = 60.0;

// Waits until the predicate holds, checking every millisecond, for at most
// boundSeconds of real time (real on purpose: the bound only keeps a broken test
// from hanging, also under the manual clock). Answers the predicate's last answer.
inline bool eventually(const std::function<bool()>& done, double boundSeconds = kHangBoundSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(boundSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tovik::test
