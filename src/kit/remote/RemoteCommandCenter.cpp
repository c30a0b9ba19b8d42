/*
 * Keeps a switch and a list of targets for each command under one mutex, and turns a press into
 * one block on the main run loop that calls all the targets in turn.
 */
#include "kit/remote/RemoteCommandCenter.h"

#include "kit/runloop/RunLoop.h"

namespace tovik::kit {

RemoteCommandCenter& RemoteCommandCenter::shared() {
    static RemoteCommandCenter center;
    return center;
}

void RemoteCommandCenter::setEnabled(Command command, bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_[command] = enabled;
}

bool RemoteCommandCenter::isEnabled(Command command) const {
    std::lock_guard lock(mutex_);
    // A lookup that adds no entry: a command never set reads as disabled.
    const auto it = enabled_.find(command);
    return it != enabled_.end() && it->second;
}

void RemoteCommandCenter::addTarget(Command command, Target target) {
    if (!target) return;
    std::lock_guard lock(mutex_);
    targets_[command].push_back(std::move(target));
}

void RemoteCommandCenter::press(Command command) {
    // Copied under the lock, so a reset() after this point does not take back a press already
    // queued.
    std::vector<Target> targets;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = targets_.find(command); it != targets_.end()) targets = it->second;
    }
    if (targets.empty()) return;
    RunLoop::main()->perform([targets = std::move(targets)] {
        for (const auto& target : targets) target();
    });
}

void RemoteCommandCenter::reset() {
    std::lock_guard lock(mutex_);
    enabled_.clear();
    targets_.clear();
}

}  // namespace tovik::kit
