#include "kit/ThreadName.h"

#include <pthread.h>

namespace tovik::kit {
namespace {
thread_local std::string threadName;
constexpr std::size_t kSystemNameBytes = 15;
}  // namespace

void setCurrentThreadName(const std::string& name) {
    threadName = name;
    std::size_t length = name.size() < kSystemNameBytes ? name.size() : kSystemNameBytes;
    // Step back over UTF-8 continuation bytes so that no character is cut in two.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

const std::string& currentThreadName() { return threadName; }

}  // namespace tovik::kit
