#pragma once

#include "requests/Context.h"

#include <cstdint>
#include <vector>

namespace tovik {

// A context that carries the packet of its one destination (the contact
// subscription requests build one per address).
class ContextEx : public Context {
public:
    using Context::Context;

    std::vector<uint8_t> command() const {
        std::lock_guard lock(mutex_);
        return command_;
    }
    void setCommand(std::vector<uint8_t> command) {
        std::lock_guard lock(mutex_);
        command_ = std::move(command);
    }

private:
    mutable std::mutex mutex_;
    std::vector<uint8_t> command_;
};

}  // namespace tovik
