/*
 * Turns each request, notification and action into a block on the main queue that calls the
 * matching handler, if one is set. The handlers are picked when the call is made, not when the
 * block runs, so setHandlers() affects later calls only. Payloads arriving at the token's listener
 * take the same path through deliver().
 */
#include "kit/push/RemoteNotifications.h"

#include "kit/dispatch/DispatchQueue.h"
#include "kit/push/DeviceToken.h"

#include <memory>
#include <mutex>

namespace tovik::kit::push {

namespace {

using Handlers = RemoteNotifications::Handlers;

struct State {
    std::mutex mutex;
    // Starts as an empty set, not null, so the blocks need to check only the single function they
    // call.
    std::shared_ptr<const Handlers> handlers = std::make_shared<const Handlers>();
    DeviceToken token{[](const nlohmann::json& payload) { RemoteNotifications::deliver(payload); }};
    std::optional<std::string> failure;
};

// Lives for the process: its listener's socket must not close in the exit
// handlers, after the threads that close it have gone.
State& state() {
    static auto* shared = new State();
    return *shared;
}

std::shared_ptr<const Handlers> handlers() {
    std::lock_guard lock(state().mutex);
    return state().handlers;
}

}  // namespace

void RemoteNotifications::setHandlers(Handlers given) {
    std::lock_guard lock(state().mutex);
    // Swaps the pointer and leaves the old set untouched, since queued blocks may still be reading
    // it without the lock.
    state().handlers = std::make_shared<const Handlers>(std::move(given));
}

void RemoteNotifications::registerUserNotificationSettings() {
    DispatchQueue::main()->async([h = handlers()] {
        if (h->didRegisterUserNotificationSettings) h->didRegisterUserNotificationSettings();
    });
}

void RemoteNotifications::registerForRemoteNotifications() {
    std::optional<std::string> failure;
    {
        std::lock_guard lock(state().mutex);
        failure = state().failure;
    }
    // The lock above must be released by now: handlers() takes the same mutex, which is not
    // recursive. The failure was copied out, so a later change to it does not alter this answer.
    DispatchQueue::main()->async([h = handlers(), failure, token = token()] {
        if (failure) {
            if (h->didFailToRegister) h->didFailToRegister(*failure);
        } else if (h->didRegisterWithDeviceToken) {
            h->didRegisterWithDeviceToken(token);
        }
    });
}

void RemoteNotifications::deliver(const nlohmann::json& payload) {
    DispatchQueue::main()->async([h = handlers(), payload] {
        if (h->didReceiveRemoteNotification) h->didReceiveRemoteNotification(payload);
    });
}

void RemoteNotifications::deliverAction(const std::string& identifier, const nlohmann::json& payload,
                                        std::function<void()> completion) {
    DispatchQueue::main()->async([h = handlers(), identifier, payload, completion = std::move(completion)] {
        // A handler that is set takes over the duty to call the completion, which may be empty.
        // With none set it is called here, so that whoever waits for it still hears back.
        if (h->handleAction) h->handleAction(identifier, payload, completion);
        else if (completion) completion();
    });
}

std::vector<uint8_t> RemoteNotifications::token() { return state().token.get(); }

void RemoteNotifications::setToken(std::vector<uint8_t> token) { state().token.set(std::move(token)); }

void RemoteNotifications::setFailureForTesting(std::optional<std::string> error) {
    std::lock_guard lock(state().mutex);
    // An empty optional makes later registrations answer with the token again.
    state().failure = std::move(error);
}

}  // namespace tovik::kit::push
