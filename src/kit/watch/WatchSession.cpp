#include "kit/watch/WatchSession.h"

#include <mutex>

namespace tovik::kit {
namespace {

struct Link {
    std::mutex mutex;
    WatchSession::Counterpart counterpart;
};

Link& link() {
    static auto* instance = new Link();  // lives for the process
    return *instance;
}

}  // namespace

void WatchSession::sendMessage(const nlohmann::json& message) {
    WatchSession::Counterpart counterpart;
    {
        std::lock_guard lock(link().mutex);
        counterpart = link().counterpart;
    }
    if (counterpart) counterpart(message);
}

void WatchSession::setCounterpart(Counterpart counterpart) {
    std::lock_guard lock(link().mutex);
    link().counterpart = std::move(counterpart);
}

}  // namespace tovik::kit
