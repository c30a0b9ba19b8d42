// The hub's account operations: the public ones queue a command, the workers call
// the login-server connector and report with events. Command data carry passwords
// in clear, so nothing here logs them.
#include "hub/Recents.h"
#include "config/Customization.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"

namespace tovik {

namespace {

std::string textOf(const CommandValue& data, const std::string& key) {
    return data.isDictionary() ? data[key].asText().value_or("") : std::string();
}

std::optional<std::string> optionalTextOf(const CommandValue& data, const std::string& key) {
    return data.isDictionary() ? data[key].asText() : std::nullopt;
}

nlohmann::json listOf(const CommandValue& value) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : value.asList()) list.push_back(item.asText().value_or(""));
    return list;
}

CommandValue valueOf(const std::vector<std::string>& texts) {
    CommandValue::List list;
    for (const auto& text : texts) list.emplace_back(text);
    return list;
}

}  // namespace

void addAccountCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::CHECK_USERNAME,
              [](TovikClient& hub, const CommandValue& data) { hub.doCheckUsername(data.asText().value_or("")); });
    table.add(InternalCommandId::GET_USER_INFO, [](TovikClient& hub, const CommandValue&) { hub.doGetUserInfo(); });
    table.add(InternalCommandId::REMOVE_ACCOUNT, [](TovikClient& hub, const CommandValue&) { hub.doRemoveAccount(); });
    table.add(InternalCommandId::CREATE_ACCOUNT, [](TovikClient& hub, const CommandValue& data) {
        hub.doCreateAccount(textOf(data, "username"), textOf(data, "password"), textOf(data, "email"),
                            textOf(data, "phone"));
    });
    table.add(InternalCommandId::CHANGE_PASSWORD,
              [](TovikClient& hub, const CommandValue& data) { hub.doChangePassword(data.asText().value_or("")); });
    table.add(InternalCommandId::UPDATE_USER_INFO, [](TovikClient& hub, const CommandValue& data) {
        hub.doUpdateUserInfo(optionalTextOf(data, "email"), optionalTextOf(data, "phone"));
    });
    table.add(InternalCommandId::FIND_USERS, [](TovikClient& hub, const CommandValue& data) {
        nlohmann::json query = nlohmann::json::object();
        for (const char* key : {"emailaddresses", "phonenumbers"})
            if (data.isDictionary() && !data[key].isNil()) query[key] = listOf(data[key]);
        hub.doFindUsers(query, data.isDictionary() ? data["requestid"].asInteger() : 0);
    });
}

// --- Public operations (any thread) ---

void TovikClient::checkUsername(const std::string& name) {
    queueCommand(std::make_shared<Command>(InternalCommandId::CHECK_USERNAME, CommandValue(name)));
}

void TovikClient::getUserInfo() {
    if (Version::isMesh()) return;
    queueCommand(std::make_shared<Command>(InternalCommandId::GET_USER_INFO));
}

void TovikClient::removeAccount() { queueCommand(std::make_shared<Command>(InternalCommandId::REMOVE_ACCOUNT)); }

void TovikClient::createAccount(const std::string& name, const std::string& password, const std::string& email,
                                const std::string& phone) {
    if (name.empty()) return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_USERNAME));
    if (password.empty()) return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD));
    CommandValue::Dictionary data = {{"username", name}, {"password", password}};
    if (!email.empty()) data["email"] = email;
    if (!phone.empty()) data["phone"] = phone;
    queueCommand(std::make_shared<Command>(InternalCommandId::CREATE_ACCOUNT, CommandValue(std::move(data))));
}

void TovikClient::changePassword(const std::string& password) {
    queueCommand(std::make_shared<Command>(InternalCommandId::CHANGE_PASSWORD, CommandValue(password)));
}

void TovikClient::updateUserInfo(const std::optional<std::string>& email,
                                 const std::optional<std::string>& phoneNumber) {
    if (!email && !phoneNumber) return;
    CommandValue::Dictionary data;
    if (email) data["email"] = *email;
    if (phoneNumber) data["phone"] = *phoneNumber;
    queueCommand(std::make_shared<Command>(InternalCommandId::UPDATE_USER_INFO, CommandValue(std::move(data))));
}

int64_t TovikClient::findUsersWithEmailAddresses(const std::optional<std::vector<std::string>>& emailAddresses,
                                                 const std::optional<std::vector<std::string>>& phoneNumbers) {
    const int64_t requestId = ++lastFindUsersRequestId_;
    CommandValue::Dictionary data{{"requestid", requestId}};
    if (emailAddresses) data["emailaddresses"] = valueOf(*emailAddresses);
    if (phoneNumbers) data["phonenumbers"] = valueOf(*phoneNumbers);
    queueCommand(std::make_shared<Command>(InternalCommandId::FIND_USERS, CommandValue(std::move(data))));
    return requestId;
}

// --- Workers (command thread) ---

void TovikClient::doCheckUsername(const std::string& name) {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.checking_username"));
    bool available = false;
    LoginServerError error;
    const auto connector = getLoginServerConnector();
    if (connector) connector->checkUsername(name, &available, &error);
    // The public network's login server may be reachable only through the published
    // backup addresses: one more try through them.
    if (connector && !error.domain.empty() && getCustomization()->isTovikPublic() && getBackupServerList()) {
        LoginServerError retried;
        connector->checkUsername(name, &available, &retried);
        if (!retried.domain.empty() && retried.code == CLIENT_ERROR_LOGIN_SERVER_IO)
            return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LOGIN_SERVER_IO));
    }
    sendEvent(std::make_shared<Event>(available ? EVENT_USERNAME_AVAILABLE : EVENT_USERNAME_NOT_AVAILABLE));
}

void TovikClient::doGetUserInfo() {
    if (Version::isMesh()) return;
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.getting.userinfo"));
    const auto connector = getLoginServerConnector();
    sendEvent(UserInfoEvent::initWithResults(connector ? connector->getUserInfo() : nlohmann::json::object()));
}

void TovikClient::doRemoveAccount() {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.removing.account"));
    const auto connector = getLoginServerConnector();
    if (!connector || !connector->removeAccount()) {
        TLOG_ERROR("[QC] RemoveAccount: Failed");
        return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_ACCOUNT_REMOVAL_FAILED));
    }
    // The account stays stored and signed in: what follows is the event's receivers' call.
    deleteUserHistory();
    resetAllPendingCounts();
    Recents::removeRecents();
    if (const auto active = AccountManager::getActiveAccount())
        PersistentStorageImpl::getInstance()->put(active->getContactsFilename(), std::string());
    sendEvent(std::make_shared<Event>(EVENT_ACCOUNT_REMOVED));
}

void TovikClient::doCreateAccount(const std::string& name, const std::string& password, const std::string& email,
                                  const std::string& phone) {
    if (name.empty() || password.empty()) return;
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.creating_account"));
    const auto connector = getLoginServerConnector();
    if (connector && connector->createAccount(text::trim(name), text::trim(password), text::trim(email),
                                              StringHelper::filterDigits(phone), getDeviceId()))
        sendEvent(std::make_shared<Event>(EVENT_ACCOUNT_CREATED));
}

void TovikClient::doChangePassword(const std::string& password) {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.updating_password"));
    if (!signedIn()) return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_NOT_SIGNED_IN));
    const auto account = AccountManager::getActiveAccount();
    const auto connector = getLoginServerConnector();
    // Trimmed as the sign-in and the sign-up trim theirs, or it would never sign in.
    const std::string trimmed = text::trim(password);
    if (!connector || !connector->changePassword(trimmed, account->password())) return;
    account->setPassword(StringHelper::md5hex(trimmed));
    sendEvent(std::make_shared<Event>(EVENT_PASSWORD_CHANGED));
}

void TovikClient::doUpdateUserInfo(const std::optional<std::string>& email,
                                   const std::optional<std::string>& phoneNumber) {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.updating.userinfo"));
    const auto connector = getLoginServerConnector();
    const std::string phone = phoneNumber ? StringHelper::filterDigits(*phoneNumber) : std::string();
    if (connector &&
        connector->updateUserInfo(email.value_or(""), phone, AccountManager::getActiveAccount()->password())) {
        sendEvent(std::make_shared<Event>(EVENT_USERINFO_UPDATED));
        return;
    }
    TLOG_ERROR("[QC] UpdateUserInfo: Failed");
}

void TovikClient::doFindUsers(const nlohmann::json& query, int64_t requestId) {
    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.finding_users"));
    const auto connector = getLoginServerConnector();
    sendEvent(FindUsersResultEvent::initWithResults(connector ? connector->findUsers(query) : nlohmann::json::object(),
                                                    requestId));
}

}  // namespace tovik
