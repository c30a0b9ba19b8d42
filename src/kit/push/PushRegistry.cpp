/*
 * Holds one set of handlers and one DeviceToken for the process. Payloads from the token's
 * listener and from direct calls both pass through deliver(), which takes the handler pointer
 * under the lock and queues the call on the main queue. The queued block shares ownership, so a
 * replaced set lives until its pending calls have run.
 */
#include "kit/push/PushRegistry.h"

#include "kit/dispatch/DispatchQueue.h"
#include "kit/push/DeviceToken.h"

#include <memory>
#include <mutex>

namespace tovik::kit::push {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<const PushRegistry::Handlers> handlers;
    DeviceToken token{[](const nlohmann::json& payload) { PushRegistry::deliver(payload); }};
};

// Lives for the process: its listener's socket must not close in the exit
// handlers, after the threads that close it have gone.
State& state() {
    static auto* shared = new State();
    return *shared;
}

}  // namespace

void PushRegistry::registerVoIP(Handlers handlers) {
    const auto shared = std::make_shared<const Handlers>(std::move(handlers));
    {
        std::lock_guard lock(state().mutex);
        state().handlers = shared;
    }
    // token() runs here on the caller's thread, after the handlers are stored and the lock is
    // released; the first read may open the port. The block reports to the handlers of this
    // registration even if another follows.
    DispatchQueue::main()->async([shared, token = token()] {
        if (shared->didUpdatePushCredentials) shared->didUpdatePushCredentials(token);
    });
}

bool PushRegistry::registered() {
    std::lock_guard lock(state().mutex);
    return state().handlers != nullptr;
}

void PushRegistry::deliver(const nlohmann::json& payload) {
    std::shared_ptr<const Handlers> handlers;
    {
        std::lock_guard lock(state().mutex);
        handlers = state().handlers;
    }
    if (!handlers || !handlers->didReceiveIncomingPush) return;
    DispatchQueue::main()->async([handlers, payload] { handlers->didReceiveIncomingPush(payload); });
}

std::vector<uint8_t> PushRegistry::token() { return state().token.get(); }

void PushRegistry::setToken(std::vector<uint8_t> token) { state().token.set(std::move(token)); }

}  // namespace tovik::kit::push
