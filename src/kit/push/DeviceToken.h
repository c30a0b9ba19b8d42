#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik::kit::push {

// A device token of the push stand-ins: 32 random bytes made at the first read
// unless one was set. Any thread.
class DeviceToken {
public:
    std::vector<uint8_t> get();
    void set(std::vector<uint8_t> token);

private:
    std::mutex mutex_;
    std::vector<uint8_t> token_;
};

}  // namespace tovik::kit::push
