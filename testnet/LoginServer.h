#pragma once

#include "testnet/LoginChannels.h"
#include "testnet/PacketServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>

namespace tovik {
class RsaKeyPairImpl;
}

namespace tovik::testnet {

class LoginAccountCommands;

// One account a login server knows.
struct LoginAccount {
    std::string passwordHash;  // the lower-case MD5 hex of the password
    std::string email;
    std::string phone;
    // The digits of the number the user proved to hold; "" before any.
    std::string verifiedPhone;
    // The contact list as JSON text, with its time stamp under "clts".
    std::string buddyList;
    nlohmann::json conversations = nlohmann::json::array();
    int64_t cts = 0;
};

// The accounts that every login server of one network shares. Any thread.
class LoginAccounts {
public:
    void add(const std::string& username, LoginAccount account);
    // Adds the account unless the user name is taken: whether it was added.
    bool addNew(const std::string& username, LoginAccount account);
    std::optional<LoginAccount> find(const std::string& username) const;
    // An account has this e-mail address (compared exactly).
    bool hasEmail(const std::string& email) const;
    // The accounts named so (ignoring case), or without a name those with the e-mail address.
    std::vector<std::string> namesMatching(const std::string& name, const std::string& email) const;
    void update(const std::string& username, const std::function<void(LoginAccount&)>& change);
    void remove(const std::string& username);
    // Every account in name order, under the lock: the visitor must not call back.
    void forEach(const std::function<void(const std::string&, const LoginAccount&)>& visit) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, LoginAccount> accounts_;
};

// A login server on 127.0.0.1, TLS and plain on one port (or plain only), with a key
// pair of its own that unwraps the body keys of the commands sent to it off TLS. It
// answers:
// - "get_public_key": a user's key by user name, a supernode's by IP address ("ip"),
//   or its own when the body names neither; {"error": "not found"} otherwise;
// - "logon_init": a cookie and the parameters the behaviour sets ("rsa", "v", "tls",
//   "f", "foff"); "invalid username" for a user it does not know, unless the name is
//   the e-mail address of accounts, whose "logon" then answers "invalid username"
//   with their names under "users", for the user to choose from;
// - "logon": the password proof checked against the cookie, then the contact list
//   when the client's is not current, the conversations when their time stamp
//   differs, the server time and whatever logonExtras() adds ("servers",
//   "supernodes", "settings", "manager", ...); the user's key and list time stamp
//   are kept for "get_public_key";
// - "signup": a new account whose list holds the echo user; "duplicate name" for a
//   name taken;
// - "set_buddy_list": the account's list replaced by "buddy_list";
// - "find_username": the names of the accounts whose name ("username", ignoring
//   case) or e-mail address ("email") is the one asked, under "username";
// - the account commands of LoginAccountCommands;
// - the channel commands of its LoginChannels; "remove_channel" also raises the
//   account's list time stamp and answers it under "clts";
// - any other command {"error": "unknown"}.
// An answer a test sets for a command replaces all of that.
// Answers to enciphered commands are enciphered under the user's public key when
// the server knows it.
class LoginServer {
public:
    // How an instance misbehaves, for the tests of the client's failure handling.
    struct Behaviour {
        bool silent = false;       // reads commands and never answers
        double delaySeconds = 0;   // real seconds before each answer
        bool garbage = false;      // answers bytes that are no packet
        std::string errorText;     // answers every sign-in command with this error
        std::optional<int64_t> rsa, v, f, foff;
        std::optional<bool> tls;
    };
    // One command as received.
    struct KeyRequest {
        std::string body;
        bool signedHeader = false;
        std::string command;
        std::string username;  // the header's "un"
        std::string network;   // the header's "nw"
        bool encrypted = false;
        bool compressed = false;
        bool tls = false;
    };

    explicit LoginServer(std::shared_ptr<LoginAccounts> accounts = std::make_shared<LoginAccounts>(),
                         int keyBits = 1024);
    // Servers of one network may share a key pair, as the consumer network's do.
    LoginServer(std::shared_ptr<LoginAccounts> accounts, std::shared_ptr<RsaKeyPairImpl> keyPair);
    ~LoginServer();
    // Over TLS when an identity is given, then also plain on the same port unless
    // plainToo is NO.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt, bool plainToo = true) {
        return server_.start(tls, plainToo);
    }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }
    // "127.0.0.1:<port>", as login servers name each other.
    std::string hostAndPort() const;
    const std::shared_ptr<LoginAccounts>& accounts() const { return accounts_; }
    // The channel directory it answers from; servers of one network share one.
    std::shared_ptr<LoginChannels> channels() const;
    void setChannels(std::shared_ptr<LoginChannels> channels);
    // The server's own public key text.
    std::string ownKey() const;

    void setOwnKey(std::string publicKeyText);
    void setUserKey(const std::string& username, std::string publicKeyText, std::optional<int64_t> clts = {});
    std::string userKey(const std::string& username) const;
    void setIpKey(const std::string& ip, std::string publicKeyText);
    Behaviour behaviour() const;
    void setBehaviour(Behaviour behaviour);
    void setRefuseTls(bool refuse) { server_.setRefuseTls(refuse); }
    // Dead: connections close as soon as they open.
    void setDead(bool dead) { server_.setDead(dead); }
    // Members added to every successful "logon" answer.
    void setLogonExtras(nlohmann::json extras);
    // Null takes the set answer back.
    void setAnswer(const std::string& command, nlohmann::json answer);
    std::vector<KeyRequest> requests() const;

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet, bool tls);
    std::optional<std::vector<uint8_t>> answerPacket(ProtocolParser& packet, bool tls);
    nlohmann::json answerKey(const nlohmann::json& json);
    nlohmann::json answerLogonInit(const nlohmann::json& json);
    nlohmann::json answerLogon(const nlohmann::json& json, const std::string& username);
    nlohmann::json answerSignup(const nlohmann::json& json);
    nlohmann::json answerFind(const nlohmann::json& json) const;
    nlohmann::json answerChannel(const std::string& command, const nlohmann::json& json, const std::string& username);
    // A new cookie for the user's next "logon" on this server.
    std::string issueCookie(const std::string& username);

    const std::shared_ptr<LoginAccounts> accounts_;
    const std::shared_ptr<RsaKeyPairImpl> keyPair_;
    mutable std::mutex mutex_;
    std::string ownKey_;
    std::map<std::string, std::pair<std::string, std::optional<int64_t>>> userKeys_;
    std::map<std::string, std::string> ipKeys_;
    std::map<std::string, nlohmann::json> answers_;
    std::map<std::string, std::string> cookies_;
    nlohmann::json logonExtras_ = nlohmann::json::object();
    Behaviour behaviour_;
    std::vector<KeyRequest> requests_;
    std::shared_ptr<LoginChannels> channels_ = std::make_shared<LoginChannels>();
    std::unique_ptr<LoginAccountCommands> accountCommands_;
    PacketServer server_;
};

// N login servers of one network: shared accounts, and each one's "logon" names
// every instance under "servers".
class LoginCluster {
public:
    // The servers share one key pair of keyBits.
    explicit LoginCluster(int count, int keyBits = 1024);
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt);
    LoginServer& at(size_t index) { return *servers_.at(index); }
    size_t size() const { return servers_.size(); }
    const std::shared_ptr<LoginAccounts>& accounts() const { return accounts_; }
    const std::shared_ptr<LoginChannels>& channels() const { return channels_; }
    // The key pair the servers share, which also reads what the client enciphers
    // for its login server elsewhere (the profile server).
    const std::shared_ptr<RsaKeyPairImpl>& keyPair() const { return keyPair_; }

private:
    const std::shared_ptr<LoginAccounts> accounts_ = std::make_shared<LoginAccounts>();
    const std::shared_ptr<LoginChannels> channels_ = std::make_shared<LoginChannels>();
    const std::shared_ptr<RsaKeyPairImpl> keyPair_;
    std::vector<std::unique_ptr<LoginServer>> servers_;
};

}  // namespace tovik::testnet
