// The two push tokens, the VoIP wake-up push and the remote notifications.
#include "app/TovikAppDelegate.h"

#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/push/RemoteNotifications.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tovik {

namespace {

std::optional<std::string> textAt(const nlohmann::json& payload, const std::string& key) {
    if (!payload.is_object()) return std::nullopt;
    const auto found = payload.find(key);
    if (found == payload.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string other = b;
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void TovikAppDelegate::listenForRemoteNotifications() {
    std::weak_ptr<TovikAppDelegate> weak = handle_;
    kit::push::RemoteNotifications::setHandlers({
        [weak] {
            if (const auto app = weak.lock()) app->didRegisterUserNotificationSettings();
        },
        [weak](const std::vector<uint8_t>& token) {
            if (const auto app = weak.lock()) app->didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [weak](const std::string& error) {
            if (const auto app = weak.lock()) app->didFailToRegisterForRemoteNotificationsWithError(error);
        },
        [weak](const nlohmann::json& payload) {
            if (const auto app = weak.lock()) app->didReceiveRemoteNotification(payload);
        },
        [weak](const std::string& identifier, const nlohmann::json& payload, std::function<void()> completion) {
            if (const auto app = weak.lock()) app->handleActionWithIdentifier(identifier, payload, completion);
            else if (completion) completion();
        },
    });
}

void TovikAppDelegate::pushRegistryDidUpdatePushCredentials(const std::vector<uint8_t>& token) {
    TovikConfig::get()->setVoIPApnToken(StringHelper::bytesToHex(token));
    Tovik::getClient()->resendSettings();
}

void TovikAppDelegate::pushRegistryDidReceiveIncomingPush(const nlohmann::json& payload) { handlePushKitPayload(payload); }

void TovikAppDelegate::handlePushKitPayload(const nlohmann::json& payload) {
    const auto command = textAt(payload, TovikProtocol::command());
    if (!command || command->empty()) return;
    if (*command != TovikProtocol::checkUser()) return;
    TLOG_INFO("[QAD]PushKit CheckUser");
    if (Tovik::getClient()->signedIn()) backgroundKeepAlive();
}

void TovikAppDelegate::didRegisterUserNotificationSettings() {
    kit::push::RemoteNotifications::registerForRemoteNotifications();
}

void TovikAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) {
    TovikConfig::get()->setApnToken(StringHelper::bytesToHex(token));
    // The token is the service's address for this device: its length only.
    TLOG_INFO("[QAD] Registered for remote notification successfully: {} bytes", token.size());
    Tovik::getClient()->resendSettings();
}

void TovikAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
    TLOG_ERROR("[QAD] Failed to register for remote notification: {}", error);
}

void TovikAppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
    TLOG_INFO("[QAD] Received push notification: {}", payload.dump());
    Tovik::getClient()->getOfflineMessages();
}

void TovikAppDelegate::handleActionWithIdentifier(const std::string& identifier, const nlohmann::json&,
                                                  const std::function<void()>& completion) {
    // Neither action asks for anything yet; the platform waits for the completion.
    if (identifier == "declineAction" || identifier == "answerAction") TLOG_INFO("[QAD] Notification action {}", identifier);
    if (completion) completion();
}

void TovikAppDelegate::storeLaunchPushPayload(const nlohmann::json& payload) {
    std::lock_guard lock(mutex_);
    alertUsername_ = textAt(payload, TovikProtocol::userName());
    alertType_ = textAt(payload, TovikProtocol::type());
    if (alertType_ && equalsIgnoringCase(*alertType_, "i")) pushNotificationUsername_ = alertUsername_;
    remoteNotificationReceived_ = true;
}

void TovikAppDelegate::applyLaunchPushPayload() {
    std::optional<std::string> username;
    std::optional<std::string> type;
    {
        std::lock_guard lock(mutex_);
        username = std::exchange(alertUsername_, std::nullopt);
        type = std::exchange(alertType_, std::nullopt);
    }
    if (!username) return;
    const auto user = Tovik::getContactList()->getUser(*username);
    {
        std::lock_guard lock(mutex_);
        contactAlertFrom_ = user;
    }
    if (!user || !type) return;
    if (equalsIgnoringCase(*type, "a")) {
        kit::DispatchQueue::main()->async([handle = handle_, name = *username] { handle->showUser(name); });
    } else if (equalsIgnoringCase(*type, "i")) {
        std::optional<std::string> sender;
        {
            std::lock_guard lock(mutex_);
            sender = std::exchange(pushNotificationUsername_, std::nullopt);
        }
        if (sender) Tovik::getClient()->setPushNotificationUsername(*sender);
    }
}

std::optional<std::string> TovikAppDelegate::alertUsername() const {
    std::lock_guard lock(mutex_);
    return alertUsername_;
}

std::optional<std::string> TovikAppDelegate::alertType() const {
    std::lock_guard lock(mutex_);
    return alertType_;
}

std::optional<std::string> TovikAppDelegate::pushNotificationUsername() const {
    std::lock_guard lock(mutex_);
    return pushNotificationUsername_;
}

std::shared_ptr<Contact> TovikAppDelegate::contactAlertFrom() const {
    std::lock_guard lock(mutex_);
    return contactAlertFrom_;
}

void TovikAppDelegate::showUser(const std::string& name) {
    if (const auto user = Tovik::getContactList()->getUser(name)) Tovik::getClient()->selectContact(user);
}

}  // namespace tovik
