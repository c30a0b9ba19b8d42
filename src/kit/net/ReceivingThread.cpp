#include "kit/net/ReceivingThread.h"

#include <poll.h>
#include <unistd.h>

#include <cstdint>

namespace tovik::kit::net::receiving {

void wake(int wakeDescriptor) {
    if (wakeDescriptor < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeDescriptor, &one, sizeof one);
}

bool waitReadable(int descriptor, int wakeDescriptor, std::mutex& mutex, bool& polling,
                  std::condition_variable& pollEnded) {
    pollfd waits[2] = {{wakeDescriptor, POLLIN, 0}, {descriptor, POLLIN, 0}};
    const int polled = ::poll(waits, descriptor < 0 ? 1 : 2, -1);
    {
        std::lock_guard lock(mutex);
        polling = false;
    }
    pollEnded.notify_all();
    if (polled < 0) return false;  // EINTR
    if (waits[0].revents != 0) {
        uint64_t count;
        [[maybe_unused]] ssize_t read = ::read(wakeDescriptor, &count, sizeof count);
    }
    return descriptor >= 0 && waits[1].revents != 0;
}

}  // namespace tovik::kit::net::receiving
