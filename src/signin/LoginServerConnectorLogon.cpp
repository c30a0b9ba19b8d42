// The logon: "logon_init" (to every login server at once, or to the alternate one)
// and then "logon" on the connection that answered.
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "signin/MutliLoginConnector.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"

namespace tovik {

namespace {

constexpr const char* kCantConnect = "can't connect";
constexpr const char* kCannotGetRsaKeys = "Cannot get RSA keys pair";
constexpr const char* kEmptyResponse = "Empty response from server";
constexpr const char* kPlatform = "ios";
constexpr int64_t kClientFeatureFlags = 223;
// Smaller keys can be factored: a server asking for less gets this size.
constexpr int64_t kMinimumRsaSize = 1024;

void fail(LoginServerError* error, std::string domain, int code, nlohmann::json info = nlohmann::json::object()) {
    if (error) *error = LoginServerError{std::move(domain), code, std::move(info)};
}

// The server's error text: absent, null or empty means success.
std::string errorOf(const nlohmann::json& answer) {
    const auto it = answer.find("error");
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t integerOf(const nlohmann::json& object, const char* key, int64_t absent) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<int64_t>() : absent;
}

// A member of the wrong type reads as absent: answers come from outside.
std::string textOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flagOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<nlohmann::json> objectOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return json;
}

// A refused command's error with its code and, when given, the server's detail.
void failWithServerText(LoginServerError* error, const std::string& text, const nlohmann::json& answer) {
    nlohmann::json info = nlohmann::json::object();
    const auto detail = answer.find("strerror");
    if (detail != answer.end() && detail->is_string() && !detail->get<std::string>().empty())
        info["strerror"] = *detail;
    fail(error, text, ErrorEvent::mapErrorString(text, 0), std::move(info));
}

// The offered names without repeats ignoring case, the first form of each, in order.
nlohmann::json distinctNames(const nlohmann::json& users) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& user : users) {
        if (!user.is_string()) continue;
        const std::string name = user.get<std::string>();
        bool seen = false;
        for (const auto& kept : names) seen = seen || text::equalsIgnoreCase(kept.get<std::string>(), name);
        if (!seen) names.push_back(name);
    }
    return names;
}

// Closes the connection when the logon ends, whichever way.
class DisconnectOnExit {
public:
    explicit DisconnectOnExit(LoginServerConnector& connector) : connector_(connector) {}
    ~DisconnectOnExit() { connector_.disconnect(); }
    DisconnectOnExit(const DisconnectOnExit&) = delete;
    DisconnectOnExit& operator=(const DisconnectOnExit&) = delete;

private:
    LoginServerConnector& connector_;
};

}  // namespace

nlohmann::json LoginServerConnector::logonInitCommand(const std::string& publicKey) const {
    const auto ae = account();
    const std::string version = Version::getAppVersionRead();
    nlohmann::json command = {{"command", "logon_init"},
                              {"version", version.empty() ? std::string("unknown") : version},
                              {"public_key", publicKey},
                              {"username", ae ? ae->username() : std::string()},
                              {"platform", kPlatform},
                              {"f", kClientFeatureFlags}};
    if (const auto hub = client(); hub && !hub->network().empty()) command["network"] = hub->network();
    return command;
}

std::optional<nlohmann::json> LoginServerConnector::logonInit(const std::string& publicKey, bool exposeUsername,
                                                              const std::shared_ptr<Trigger>& cancel) {
    return objectOf(
        sendCommand(logonInitCommand(publicKey).dump(), false, true, false, false, exposeUsername, nullptr, cancel));
}

std::optional<nlohmann::json> LoginServerConnector::sendLogon(const nlohmann::json& command) {
    return objectOf(sendCommand(command.dump(), false, true, true, false, true, nullptr, nullptr));
}

std::optional<nlohmann::json> LoginServerConnector::logon(const std::string& passHash, const std::string& publicKey,
                                                          const std::string& listHash,
                                                          double conversationsTimestamp) {
    const auto hub = client();
    nlohmann::json command = {{"command", "logon"},     {"passhash", passHash},
                              {"public_key", publicKey}, {"listhash", listHash},
                              {"platform", kPlatform},   {"did", hub ? hub->getDeviceId() : std::string()},
                              {"language", hub ? hub->language() : std::string()}};
    if (hub && hub->getAhHocConversationsEnabled()) command["cts"] = static_cast<int64_t>(conversationsTimestamp);
    return sendLogon(command);
}

std::optional<nlohmann::json> LoginServerConnector::logon(const std::string& passHash, const std::string& publicKey,
                                                          double timestamp, double conversationsTimestamp) {
    const auto hub = client();
    const auto ae = account();
    nlohmann::json command = {{"command", "logon"},     {"passhash", passHash},
                              {"public_key", publicKey}, {"clts", static_cast<int64_t>(timestamp)},
                              {"platform", kPlatform},   {"did", hub ? hub->getDeviceId() : std::string()},
                              {"language", hub ? hub->language() : std::string()}};
    if (hub && hub->getAhHocConversationsEnabled()) command["cts"] = static_cast<int64_t>(conversationsTimestamp);
    if (!(ae && ae->mesh())) command["email"] = true;
    return sendLogon(command);
}

std::optional<nlohmann::json> LoginServerConnector::logonInitMulti(const std::shared_ptr<RsaKeyPublic>& userKey,
                                                                   bool /*exposeUsername*/,
                                                                   const std::shared_ptr<Trigger>& cancel,
                                                                   LoginServerError* error) {
    const auto ae = account();
    const std::string keyText = userKey ? userKey->serialize().value_or("") : std::string();
    const auto list = ae ? ae->getLoginServersList() : nullptr;
    const auto defaultServer = withTls(Constants::getLoginServer());
    LoginServers::Entries servers;
    if (list) {
        for (const auto& entry : list->getList())
            if (const auto address = entry->address()) entry->setAddress(withTls(address));
        if (defaultServer) list->addPrimary(defaultServer);
        servers = list->getList();
    } else if (defaultServer) {
        servers.push_back(std::make_shared<LoginServerEntry>(defaultServer, nullptr));
    }
    const auto race = std::make_shared<MutliLoginConnector>(servers, ae, logonInitCommand(keyText).dump());
    race->multiLogonSendCommand(cancel);

    const auto winner = race->activeAddress();
    setPreferedLoginServer(winner);
    setServerPublicKey(list && winner ? list->getPublicKey(winner) : nullptr);
    tls_ = race->tls();
    setSocket(race->socket());
    if (race->errorResult() && error) *error = *race->errorResult();
    return race->jsonResponse();
}

bool LoginServerConnector::signIn(const std::shared_ptr<AccountEntry>& account,
                                  const std::shared_ptr<Trigger>& cancelTrigger, LoginServerError* returnedError) {
    const auto exchange = exchangeLock();
    DisconnectOnExit closes(*this);
    return logonOnConnection(account, cancelTrigger, returnedError);
}

bool LoginServerConnector::logonOnConnection(const std::shared_ptr<AccountEntry>& ae,
                                             const std::shared_ptr<Trigger>& cancel, LoginServerError* error) {
    auto* storage = PersistentStorageImpl::getInstance();
    setLocalKillSwitchMessage("");
    setPreferedLoginServer(nullptr);
    setAccount(ae);
    setContactsFileName(ae ? ae->getContactsFilename() : std::string());
    const std::string cachedList = storage->getString(contactsFileName());
    if (checkSignInCancel(cancel, error)) return false;

    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.connecting"));
    tls_ = TovikConfig::get()->tls();
    if (checkSignInCancel(cancel, error)) return false;

    const auto hub = client();
    const int64_t rememberedSize = Constants::getRsaSize();
    auto pair = hub ? hub->getRSAKeyPair() : nullptr;
    if (!ae || !pair || !pair->isValid() || !pair->getKeyPublic()) {
        fail(error, kCannotGetRsaKeys, CLIENT_ERROR_UNKNOWN);
        return false;
    }
    std::string keyText = pair->getKeyPublic()->serialize().value_or("");
    if (checkSignInCancel(cancel, error)) return false;

    std::optional<nlohmann::json> answer;
    if (Constants::hasAlternateAddresses()) {
        if (!connect(cancel)) {
            fail(error, kCantConnect, CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE);
            return false;
        }
        answer = logonInit(keyText, true, cancel);
    } else {
        answer = logonInitMulti(pair->getKeyPublic(), false, cancel, nullptr);
    }
    const auto connection = socket();
    if (!answer || !connection || !connection->isConnected()) {
        fail(error, kCantConnect, CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE);
        return false;
    }
    std::string errorText = errorOf(*answer);
    if (checkSignInCancel(cancel, error)) return false;

    if (ae->mesh() && text::equalsIgnoreCase(errorText, "invalid username")) {
        disconnect();
        if (!connect(cancel)) {
            fail(error, kCantConnect, CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE);
            return false;
        }
        if (checkSignInCancel(cancel, error)) return false;
        auto again = logonInit(keyText, true, cancel);
        errorText = again ? errorOf(*again) : std::string(kCantConnect);
        if (again) answer = std::move(again);
    }
    if (!errorText.empty()) {
        failWithServerText(error, errorText, *answer);
        return false;
    }

    const int64_t keySize = std::max(integerOf(*answer, "rsa", kMinimumRsaSize), kMinimumRsaSize);
    Constants::setRsaSize(keySize);
    if (keySize != rememberedSize) {
        hub->resetRSAKeyPair();
        pair = hub->getRSAKeyPair();
        if (!pair || !pair->isValid() || !pair->getKeyPublic()) {
            fail(error, kCannotGetRsaKeys, CLIENT_ERROR_UNKNOWN);
            return false;
        }
        keyText = pair->getKeyPublic()->serialize().value_or("");
    }
    const int64_t version = integerOf(*answer, "v", 1);
    setServerProtocolVersion(version);
    const bool serverTls = flagOf(*answer, "tls");
    serverSupportsTls_ = serverTls;
    tls_ = TovikConfig::get()->tls() && serverTls;
    hub->updateFeatureFlags(integerOf(*answer, "f", 0), integerOf(*answer, "foff", 0));
    const std::string cookie = textOf(*answer, "logon_cookie");
    if (checkSignInCancel(cancel, error)) return false;

    sendEvent(InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.signing_in"));
    auto storedConversations = nlohmann::json::parse(storage->getString(ae->getConversationsFilename()), nullptr, false);
    if (!storedConversations.is_object()) storedConversations = nlohmann::json::object();
    const int64_t t0 = integerOf(storedConversations, "cts", 0);

    const std::string passHash = StringHelper::md5hex(ae->password() + cookie);
    auto cachedContacts = nlohmann::json::parse(cachedList, nullptr, false);
    if (cachedContacts.is_discarded()) cachedContacts = nlohmann::json();
    const auto logonAnswer =
        version < 2 ? logon(passHash, keyText, StringHelper::md5hex(cachedList), static_cast<double>(t0))
                    : logon(passHash, keyText,
                            static_cast<double>(cachedContacts.is_object() ? integerOf(cachedContacts, "clts", 0) : 0),
                            static_cast<double>(t0));
    if (!logonAnswer) {
        fail(error, kEmptyResponse, CLIENT_ERROR_UNKNOWN);
        return false;
    }
    const std::string logonError = errorOf(*logonAnswer);
    if (!logonError.empty()) {
        const auto users = logonAnswer->find("users");
        if (!ae->mesh() && text::equalsIgnoreCase(logonError, "invalid username") && users != logonAnswer->end() &&
            users->is_array()) {
            auto names = distinctNames(*users);
            if (!names.empty()) {
                fail(error, logonError, CLIENT_ERROR_INVALID_USERNAME_WITH_SUGGESTIONS, {{"users", std::move(names)}});
                return false;
            }
        }
        failWithServerText(error, logonError, *logonAnswer);
        return false;
    }

    setLocalKillSwitchMessage(textOf(*logonAnswer, "lks"));
    TimeHelper::setTimeCorrection(static_cast<double>(integerOf(*logonAnswer, "timestamp", 0)));

    nlohmann::json contacts = cachedContacts;
    const std::string buddyList = textOf(*logonAnswer, "buddy_list");
    if (!buddyList.empty()) {
        auto received = nlohmann::json::parse(buddyList, nullptr, false);
        // A list that does not parse would replace the good cached one for nothing.
        if (!received.is_discarded()) {
            storage->put(contactsFileName(), buddyList);
            contacts = std::move(received);
        } else {
            TLOG_ERROR("[LSC] logon: the contact list received does not parse; the cached one stays");
        }
    }

    const auto servers = logonAnswer->find("servers");
    if (servers != logonAnswer->end() && servers->is_array() && !servers->empty()) {
        std::vector<std::shared_ptr<NetworkAddress>> addresses;
        for (const auto& server : *servers)
            if (server.is_string()) addresses.push_back(std::make_shared<NetworkAddress>(server.get<std::string>(), true));
        ae->setLoginServersList(addresses);
        if (const auto prefered = preferedLoginServer()) {
            Constants::setLoginServer(prefered);
            ae->setPrimaryLoginServer(prefered);
        }
    }

    const auto member = [&](const char* key) { return logonAnswer->value(key, nlohmann::json()); };
    const nlohmann::json channels = ae->mesh() ? nlohmann::json() : member("my_channel_list");
    const nlohmann::json moderator = ae->mesh() ? nlohmann::json() : member("moderator");
    nlohmann::json conversations;
    int64_t t1 = t0;
    if (logonAnswer->contains("conversations")) {
        conversations = member("conversations");
        t1 = integerOf(*logonAnswer, "cts", 0);
    } else {
        conversations = storedConversations.value("conversations", nlohmann::json());
    }
    sendEvent(ContactListEvent::initWithContacts(contacts, channels, moderator, member("supernodes"), conversations,
                                                 static_cast<int>(t1), t1 != t0));
    return true;
}

}  // namespace tovik
