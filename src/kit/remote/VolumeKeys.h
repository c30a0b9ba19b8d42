#pragma once

#include <functional>
#include <mutex>

namespace tovik::kit {

// The hardware volume keys used as a push-to-talk button: the handlers hear a
// press and a release on the main run loop. The desktop build has no volume keys
// of its own: press() and release() deliver them, as the keys would. Safe from
// any thread.
class VolumeKeys {
public:
    using Handler = std::function<void()>;

    static VolumeKeys& shared();

    // Replaces the handlers; empty ones ignore the keys.
    void setHandlers(Handler press, Handler release);
    void press();
    void release();

private:
    void deliver(Handler VolumeKeys::*which);

    std::mutex mutex_;
    Handler press_;
    Handler release_;
};

}  // namespace tovik::kit
