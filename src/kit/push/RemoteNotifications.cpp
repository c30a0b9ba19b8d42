#include "kit/push/RemoteNotifications.h"

#include "kit/dispatch/DispatchQueue.h"

#include <openssl/rand.h>

#include <memory>
#include <mutex>

namespace tovik::kit::push {

namespace {

constexpr std::size_t kTokenBytes = 32;
using Handlers = RemoteNotifications::Handlers;

struct State {
    std::mutex mutex;
    std::shared_ptr<const Handlers> handlers = std::make_shared<const Handlers>();
    std::vector<uint8_t> token;
    std::optional<std::string> failure;
};

State& state() {
    static State shared;
    return shared;
}

std::shared_ptr<const Handlers> handlers() {
    std::lock_guard lock(state().mutex);
    return state().handlers;
}

}  // namespace

void RemoteNotifications::setHandlers(Handlers given) {
    std::lock_guard lock(state().mutex);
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
        if (h->handleAction) h->handleAction(identifier, payload, completion);
        else if (completion) completion();
    });
}

std::vector<uint8_t> RemoteNotifications::token() {
    std::lock_guard lock(state().mutex);
    auto& token = state().token;
    if (token.empty()) {
        token.resize(kTokenBytes);
        if (RAND_bytes(token.data(), static_cast<int>(token.size())) != 1) token.assign(kTokenBytes, 0);
    }
    return token;
}

void RemoteNotifications::setToken(std::vector<uint8_t> token) {
    std::lock_guard lock(state().mutex);
    state().token = std::move(token);
}

void RemoteNotifications::setFailureForTesting(std::optional<std::string> error) {
    std::lock_guard lock(state().mutex);
    state().failure = std::move(error);
}

}  // namespace tovik::kit::push
