/*
 * Lets one thread end another's poll() through an eventfd: wake() raises its counter, and
 * waitReadable() polls it beside the socket's descriptor and resets it.
 */
#include "kit/net/ReceivingThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tovik::kit::net::receiving {

int openWakeDescriptor() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void closeWakeDescriptor(int wakeDescriptor) {
    if (wakeDescriptor >= 0) ::close(wakeDescriptor);
}

int threadWakeDescriptor() {
    struct Own {
        int descriptor = openWakeDescriptor();
        ~Own() { closeWakeDescriptor(descriptor); }
    };
    thread_local Own own;
    return own.descriptor;
}

void wake(int wakeDescriptor) {
    if (wakeDescriptor < 0) return;
    const uint64_t one = 1;
    // Several wakes before a wait add up in the counter, and a single read clears them all.
    [[maybe_unused]] ssize_t written = ::write(wakeDescriptor, &one, sizeof one);
}

bool waitReadable(int descriptor, int wakeDescriptor, int timeoutMs) {
    // The wake descriptor comes first, so that a count of 1 leaves out a missing socket
    // descriptor.
    pollfd waits[2] = {{wakeDescriptor, POLLIN, 0}, {descriptor, POLLIN, 0}};
    if (::poll(waits, descriptor < 0 ? 1 : 2, timeoutMs) < 0) return false;  // EINTR
    if (waits[0].revents != 0) {
        uint64_t count;
        [[maybe_unused]] ssize_t read = ::read(wakeDescriptor, &count, sizeof count);
    }
    // Any event counts, so a hang-up or an error also answers true.
    return descriptor >= 0 && waits[1].revents != 0;
}

}  // namespace tovik::kit::net::receiving
