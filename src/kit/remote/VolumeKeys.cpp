/*
 * Holds one press and one release handler under a mutex and queues the matching one on the main
 * run loop.
 */
#include "kit/remote/VolumeKeys.h"

#include "kit/runloop/RunLoop.h"

namespace tovik::kit {

VolumeKeys& VolumeKeys::shared() {
    static VolumeKeys keys;
    return keys;
}

void VolumeKeys::setHandlers(Handler press, Handler release) {
    std::lock_guard lock(mutex_);
    press_ = std::move(press);
    release_ = std::move(release);
}

void VolumeKeys::press() { deliver(&VolumeKeys::press_); }

void VolumeKeys::release() { deliver(&VolumeKeys::release_); }

// The member pointer picks the handler; it is copied, so a later setHandlers() leaves a queued
// call as it was.
void VolumeKeys::deliver(Handler VolumeKeys::*which) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = this->*which;
    }
    if (handler) RunLoop::main()->perform(std::move(handler));
}

}  // namespace tovik::kit
