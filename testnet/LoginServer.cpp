#include "testnet/LoginServer.h"

#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/LoginAccountCommands.h"
#include "testnet/Supernode.h"

#include <chrono>
#include <thread>

namespace tovik::testnet {

namespace {

nlohmann::json errorAnswer(std::string_view text) {
    return {{TovikProtocol::commandError(), std::string(text)}};
}

int64_t clts(const std::string& buddyList) {
    const auto list = nlohmann::json::parse(buddyList, nullptr, false);
    if (!list.is_object()) return 0;
    const auto it = list.find(TovikProtocol::contactListTimestamp());
    return it != list.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

}  // namespace

// --- LoginAccounts ---

void LoginAccounts::add(const std::string& username, LoginAccount account) {
    std::lock_guard lock(mutex_);
    accounts_[username] = std::move(account);
}

bool LoginAccounts::addNew(const std::string& username, LoginAccount account) {
    std::lock_guard lock(mutex_);
    return accounts_.emplace(username, std::move(account)).second;
}

std::optional<LoginAccount> LoginAccounts::find(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(username);
    if (it == accounts_.end()) return std::nullopt;
    return it->second;
}

bool LoginAccounts::hasEmail(const std::string& email) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, account] : accounts_)
        if (!email.empty() && account.email == email) return true;
    return false;
}

std::vector<std::string> LoginAccounts::namesMatching(const std::string& name, const std::string& email) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [username, account] : accounts_) {
        const bool byName = !name.empty() && text::equalsIgnoreCase(username, name);
        const bool byEmail = name.empty() && !email.empty() && account.email == email;
        if (byName || byEmail) names.push_back(username);
    }
    return names;
}

void LoginAccounts::update(const std::string& username, const std::function<void(LoginAccount&)>& change) {
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(username);
    if (it != accounts_.end()) change(it->second);
}

void LoginAccounts::remove(const std::string& username) {
    std::lock_guard lock(mutex_);
    accounts_.erase(username);
}

void LoginAccounts::forEach(const std::function<void(const std::string&, const LoginAccount&)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const auto& [username, account] : accounts_) visit(username, account);
}

// --- LoginServer ---

LoginServer::LoginServer(std::shared_ptr<LoginAccounts> accounts, int keyBits)
    : LoginServer(std::move(accounts), std::make_shared<RsaKeyPairImpl>(keyBits)) {}

LoginServer::LoginServer(std::shared_ptr<LoginAccounts> accounts, std::shared_ptr<RsaKeyPairImpl> keyPair)
    : accounts_(std::move(accounts)),
      keyPair_(std::move(keyPair)),
      ownKey_(keyPair_->getKeyPublic()->serialize().value_or("")),
      accountCommands_(std::make_unique<LoginAccountCommands>(accounts_)),
      server_([this](ProtocolParser& packet, bool tls) { return answer(packet, tls); }) {}

LoginServer::~LoginServer() { server_.stop(); }

std::string LoginServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(server_.port()); }

std::string LoginServer::ownKey() const {
    std::lock_guard lock(mutex_);
    return ownKey_;
}

void LoginServer::setOwnKey(std::string publicKeyText) {
    std::lock_guard lock(mutex_);
    ownKey_ = std::move(publicKeyText);
}

void LoginServer::setUserKey(const std::string& username, std::string publicKeyText, std::optional<int64_t> clts) {
    std::lock_guard lock(mutex_);
    userKeys_[username] = {std::move(publicKeyText), clts};
}

std::string LoginServer::userKey(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto it = userKeys_.find(username);
    return it == userKeys_.end() ? std::string() : it->second.first;
}

void LoginServer::setIpKey(const std::string& ip, std::string publicKeyText) {
    std::lock_guard lock(mutex_);
    ipKeys_[ip] = std::move(publicKeyText);
}

LoginServer::Behaviour LoginServer::behaviour() const {
    std::lock_guard lock(mutex_);
    return behaviour_;
}

void LoginServer::setBehaviour(Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(behaviour);
}

void LoginServer::setLogonExtras(nlohmann::json extras) {
    std::lock_guard lock(mutex_);
    logonExtras_ = std::move(extras);
}

void LoginServer::setAnswer(const std::string& command, nlohmann::json answer) {
    std::lock_guard lock(mutex_);
    if (answer.is_null()) answers_.erase(command);
    else answers_[command] = std::move(answer);
}

std::vector<LoginServer::KeyRequest> LoginServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::vector<uint8_t>> LoginServer::answer(ProtocolParser& packet, bool tls) {
    try {
        return answerPacket(packet, tls);
    } catch (const nlohmann::json::exception&) {
        // A member of an unexpected type: refused as a real server would.
        return Supernode::replyTo(packet, errorAnswer("invalid request").dump());
    }
}

std::optional<std::vector<uint8_t>> LoginServer::answerPacket(ProtocolParser& packet, bool tls) {
    // The header as received: extracting the body clears what it undid.
    const bool encrypted = !packet.cryptKey().empty();
    const bool compressed = packet.inflatedDataSize() > 0;
    packet.setKeyPair(keyPair_);
    const auto json = packet.getJson();
    Behaviour behaviour;
    {
        std::lock_guard lock(mutex_);
        behaviour = behaviour_;
    }
    if (!json || !json->is_object()) return std::nullopt;
    const std::string command = json->value(TovikProtocol::command(), "");
    const std::string username = packet.username();
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({json->dump(), !packet.signature().empty(), command, username, packet.network(),
                             encrypted, compressed, tls});
    }
    if (behaviour.silent) return std::nullopt;
    if (behaviour.delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(behaviour.delaySeconds));
    if (behaviour.garbage) {
        const std::string junk = "HTTP/1.1 400 Bad Request\r\n\r\n";
        return std::vector<uint8_t>(junk.begin(), junk.end());
    }
    nlohmann::json reply;
    const bool signIn = command == "logon_init" || command == "logon";
    std::optional<nlohmann::json> set;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = answers_.find(command); it != answers_.end()) set = it->second;
    }
    if (set) {
        reply = *set;
    } else if (signIn && !behaviour.errorText.empty()) {
        reply = errorAnswer(behaviour.errorText);
    } else if (command == TovikProtocol::publicKeyGet()) {
        reply = answerKey(*json);
    } else if (command == "logon_init") {
        reply = answerLogonInit(*json);
        for (const auto& [key, value] : {std::pair{"rsa", behaviour.rsa}, std::pair{"v", behaviour.v},
                                         std::pair{"f", behaviour.f}, std::pair{"foff", behaviour.foff}})
            if (value && !reply.contains(TovikProtocol::commandError())) reply[key] = *value;
        if (behaviour.tls && !reply.contains(TovikProtocol::commandError())) reply["tls"] = *behaviour.tls;
    } else if (command == "logon") {
        reply = answerLogon(*json, username);
    } else if (command == "signup") {
        reply = answerSignup(*json);
    } else if (command == "set_buddy_list") {
        const std::string list = json->value("buddy_list", "");
        accounts_->update(username, [&](LoginAccount& account) { account.buddyList = list; });
        reply = nlohmann::json::object();
    } else if (auto accountReply = accountCommands_->answer(command, *json, username)) {
        reply = std::move(*accountReply);
    } else if (command == "find_username") {
        reply = answerFind(*json);
    } else if (auto channelReply = answerChannel(command, *json, username); !channelReply.is_null()) {
        reply = std::move(channelReply);
    } else {
        reply = errorAnswer(TovikProtocol::errorUnknown());
    }
    const std::string body = reply.dump();
    const std::string userKeyText = userKey(username.empty() ? json->value(TovikProtocol::userName(), "") : username);
    if (encrypted && !userKeyText.empty()) {
        auto key = std::make_shared<RsaKeyPublicImpl>();
        if (key->deserialize(userKeyText)) {
            auto sealed = TovikProtocol::getEncryptedPacket(0, std::vector<uint8_t>(body.begin(), body.end()),
                                                            std::nullopt, "", "", false, "", "", -1, "", "", "", key,
                                                            nullptr, false);
            if (sealed) return sealed;
        }
    }
    return Supernode::replyTo(packet, body);
}

std::string LoginServer::issueCookie(const std::string& username) {
    std::string seed;
    for (int i = 0; i < 4; ++i) seed += std::to_string(CryptoImpl::instance()->rand(UINT32_MAX)) + ".";
    std::lock_guard lock(mutex_);
    return cookies_[username] = StringHelper::md5hex(seed);
}

nlohmann::json LoginServer::answerKey(const nlohmann::json& json) {
    std::lock_guard lock(mutex_);
    if (json.contains(TovikProtocol::ip())) {
        const auto it = ipKeys_.find(json.value(TovikProtocol::ip(), ""));
        if (it == ipKeys_.end()) return errorAnswer(TovikProtocol::notFound());
        return {{TovikProtocol::publicKey(), it->second}};
    }
    if (json.contains(TovikProtocol::userName())) {
        const auto it = userKeys_.find(json.value(TovikProtocol::userName(), ""));
        if (it == userKeys_.end()) return errorAnswer(TovikProtocol::notFound());
        nlohmann::json reply = {{TovikProtocol::publicKey(), it->second.first}};
        if (it->second.second) reply[TovikProtocol::contactListTimestamp()] = *it->second.second;
        return reply;
    }
    return {{TovikProtocol::publicKey(), ownKey_}};
}

nlohmann::json LoginServer::answerLogonInit(const nlohmann::json& json) {
    const std::string username = json.value(TovikProtocol::userName(), "");
    // An e-mail address of accounts signs in no further than the logon, which names them.
    if (!accounts_->find(username))
        return accounts_->namesMatching("", username).empty() ? errorAnswer("invalid username")
                                                               : nlohmann::json{{"logon_cookie", issueCookie(username)}};
    setUserKey(username, json.value(TovikProtocol::publicKey(), ""));
    return {{"logon_cookie", issueCookie(username)}};
}

nlohmann::json LoginServer::answerLogon(const nlohmann::json& json, const std::string& username) {
    const auto account = accounts_->find(username);
    if (!account) {
        // The accounts of that e-mail address, for the user to choose from.
        auto answer = errorAnswer("invalid username");
        if (const auto names = accounts_->namesMatching("", username); !names.empty()) answer["users"] = names;
        return answer;
    }
    std::string cookie;
    {
        std::lock_guard lock(mutex_);
        cookie = cookies_[username];
    }
    if (cookie.empty() || json.value(TovikProtocol::passwordHashLong(), "") !=
                              StringHelper::md5hex(account->passwordHash + cookie))
        return errorAnswer("invalid password");
    issueCookie(username);  // one proof per cookie
    // What a simplified sign-in later compares its own key and list with.
    setUserKey(username, json.value(TovikProtocol::publicKey(), ""), clts(account->buddyList));
    nlohmann::json reply = {{"timestamp", static_cast<int64_t>(kit::Clock::now())}};
    const bool current = json.contains(TovikProtocol::listHash())
                             ? json.value(TovikProtocol::listHash(), "") == StringHelper::md5hex(account->buddyList)
                             : json.value(TovikProtocol::contactListTimestamp(), int64_t{-1}) ==
                                   clts(account->buddyList);
    reply[TovikProtocol::buddyList()] = current ? std::string() : account->buddyList;
    if (json.value("cts", int64_t{-1}) != account->cts) {
        reply["conversations"] = account->conversations;
        reply["cts"] = account->cts;
    }
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : logonExtras_.items()) reply[key] = value;
    return reply;
}

nlohmann::json LoginServer::answerSignup(const nlohmann::json& json) {
    const std::string username = json.value(TovikProtocol::userName(), "");
    if (username.empty()) return errorAnswer("invalid username");
    LoginAccount account;
    account.passwordHash = json.value("passhash", "");
    account.email = json.value("email", "");
    account.phone = json.value("phone", "");
    account.buddyList = nlohmann::json{{TovikProtocol::contactListTimestamp(), 1},
                                       {TovikProtocol::contactList(), nlohmann::json::array({{{"name", "echo"}}})}}
                            .dump();
    if (!accounts_->addNew(username, std::move(account))) return errorAnswer("duplicate name");
    return nlohmann::json::object();
}

std::shared_ptr<LoginChannels> LoginServer::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

void LoginServer::setChannels(std::shared_ptr<LoginChannels> channels) {
    std::lock_guard lock(mutex_);
    channels_ = std::move(channels);
}

nlohmann::json LoginServer::answerFind(const nlohmann::json& json) const {
    return {{TovikProtocol::userName(), accounts_->namesMatching(json.value(TovikProtocol::userName(), ""),
                                                                 json.value("email", ""))}};
}

nlohmann::json LoginServer::answerChannel(const std::string& command, const nlohmann::json& json,
                                          const std::string& username) {
    auto reply = channels()->answer(command, json, username);
    if (!reply) return nullptr;
    if (command == "remove_channel" && !reply->contains(TovikProtocol::commandError())) {
        int64_t stamp = 0;
        accounts_->update(username, [&](LoginAccount& account) {
            auto list = nlohmann::json::parse(account.buddyList, nullptr, false);
            if (!list.is_object()) list = nlohmann::json::object();
            stamp = clts(account.buddyList) + 1;
            list[TovikProtocol::contactListTimestamp()] = stamp;
            account.buddyList = list.dump();
        });
        (*reply)["clts"] = stamp;
    }
    return *reply;
}

// --- LoginCluster ---

LoginCluster::LoginCluster(int count, int keyBits) : keyPair_(std::make_shared<RsaKeyPairImpl>(keyBits)) {
    for (int i = 0; i < count; ++i) {
        servers_.push_back(std::make_unique<LoginServer>(accounts_, keyPair_));
        servers_.back()->setChannels(channels_);
    }
}

bool LoginCluster::start(const std::optional<TlsIdentity>& tls) {
    nlohmann::json names = nlohmann::json::array();
    for (auto& server : servers_) {
        if (!server->start(tls)) return false;
        names.push_back(server->hostAndPort());
    }
    for (auto& server : servers_) server->setLogonExtras({{"servers", names}});
    return true;
}

}  // namespace tovik::testnet
