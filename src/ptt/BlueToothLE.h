#pragma once

#include <atomic>

namespace tovik {

// The Bluetooth LE button manager: tracks whether the central can serve buttons
// at all. Any thread.
class BlueToothLE {
public:
    // The central's state number that says Bluetooth LE is not available here.
    static constexpr int kCentralStateUnsupported = 2;

    // YES from creation until the central reports itself unsupported.
    bool supported() const { return supported_; }
    // The central reported a new state.
    void onCentralState(int state);

private:
    std::atomic<bool> supported_{true};
};

}  // namespace tovik
