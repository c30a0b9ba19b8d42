#pragma once

#include "foundation/Trigger.h"
#include "signin/LoginServerError.h"
#include "signin/SnKey.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AccountEntry;
class Channel;
class Event;
class EventListener;
class NetworkAddress;
class QAsyncSocket;
class RsaKeyPublic;
class TovikClient;
class User;
namespace kit {
class RunLoop;
}

// The system's client of the login servers. The hub makes one on its command thread
// and is its delegate (held weakly: the hub owns the connector). An exchange is one
// TCP connection, TLS when the TLS option is on, carrying one command packet and
// one answer packet in the command envelope (deflate, AES-256 under a key wrapped
// with the server's RSA key off TLS, optional signature).
//
// Every operation blocks its caller, normally the command thread. Object fields are
// read and replaced under the connector's lock, because a sign-in's cancel trigger
// drops the socket from the client queue while the command thread uses it; closing
// it there ends a blocked connect, write or read at once. One exchange runs at a
// time: callers hold exchangeLock() from connect to disconnect.
//
// A failed TLS connect is final: falling back to plain would let whoever blocks the
// handshake strip the server's authentication from "rsa", "servers" and the rest.
class LoginServerConnector {
public:
    // Seconds.
    static constexpr double kConnectTimeout = 10;
    static constexpr double kWriteTimeout = 20;

    explicit LoginServerConnector(std::weak_ptr<TovikClient> client);
    ~LoginServerConnector();

    std::shared_ptr<TovikClient> client() const { return client_.lock(); }
    std::shared_ptr<EventListener> delegate() const;
    void setDelegate(std::weak_ptr<EventListener> delegate);
    std::shared_ptr<kit::RunLoop> runLoop() const;
    void setRunLoop(std::shared_ptr<kit::RunLoop> runLoop);
    // An ErrorEvent is logged first; then the event goes to the delegate's onEvent.
    void sendEvent(const std::shared_ptr<const Event>& event);

    // The index of the login-server public key in use, written into the "ki" header
    // line of sign-in and profile-server packets.
    static int64_t getKeyIndex() { return 1; }
    // The protocol version the login server announced in its "logon_init" answer;
    // 1 when it gave none. Any thread.
    static int64_t getServerProtocolVersion() { return serverProtocolVersion().load(); }
    static void setServerProtocolVersion(int64_t version) { serverProtocolVersion() = version; }

    // --- State kept between exchanges ---
    bool getUseTLS() const { return tls_; }
    void setUseTLS(bool tls) { tls_ = tls; }
    bool getServerTlsSupport() const { return serverSupportsTls_; }
    void setServerTlsSupport(bool supports) { serverSupportsTls_ = supports; }
    std::shared_ptr<AccountEntry> account() const;
    void setAccount(std::shared_ptr<AccountEntry> account);
    std::string contactsFileName() const;
    void setContactsFileName(std::string name);
    std::string localKillSwitchMessage() const;
    void setLocalKillSwitchMessage(std::string message);
    std::shared_ptr<NetworkAddress> preferedLoginServer() const;
    void setPreferedLoginServer(std::shared_ptr<NetworkAddress> address);
    std::shared_ptr<RsaKeyPublic> serverPublicKey() const;
    void setServerPublicKey(std::shared_ptr<RsaKeyPublic> key);
    // Forgets the server key (the hub calls it when the active account changes).
    void clearServerPublicKey();
    std::shared_ptr<QAsyncSocket> socket() const;

    // Held by every exchange from its connect to its disconnect, so that two
    // never share the one socket. Recursive: an exchange may call another.
    std::unique_lock<std::recursive_mutex> exchangeLock() { return std::unique_lock(exchangeMutex_); }

    // --- Connections ---
    // The login server to talk to: the alternate one when known (forgetting the
    // preferred server and its key), else the preferred one, else the default one.
    std::shared_ptr<NetworkAddress> getPrimaryLoginServerAddress();
    // The same for the commands that need no account: the alternate login server
    // when known, else the consumer one; with the consumer edition's TLS realm.
    std::shared_ptr<NetworkAddress> getPrimaryLoginServerAddressConsumer() const;
    bool connect(const std::shared_ptr<Trigger>& cancel);
    bool connectConsumer(const std::shared_ptr<Trigger>& cancel);
    // A fresh socket to the address, within 10 s; a fired trigger closes it. NO when
    // it did not connect (a TLS failure included: there is no plain retry).
    bool connectTo(const std::shared_ptr<NetworkAddress>& address, const std::shared_ptr<Trigger>& cancel);
    void disconnect();
    // YES, with "user cancelled" in error, when the trigger has fired.
    static bool checkSignInCancel(const std::shared_ptr<Trigger>& cancel, LoginServerError* error);

    // --- The command envelope, over the connection already open ---
    // The answer's body text, or nothing with the error set ("Can't get server
    // key", "Parser failed"). Neither opens nor closes the connection.
    std::optional<std::string> sendCommand(const std::string& command, bool isSigned, bool isEncrypted,
                                           bool isCompressed, bool isConsumer, bool exposeUsername,
                                           LoginServerError* error, const std::shared_ptr<Trigger>& cancel);
    std::optional<std::string> sendCommand(const std::string& command, bool isSigned, bool isEncrypted,
                                           bool isCompressed, LoginServerError* error,
                                           const std::shared_ptr<Trigger>& cancel);
    // The envelope's packet for the body bytes, without key or signature in any log:
    // nothing when the body key cannot be wrapped.
    static std::optional<std::vector<uint8_t>> makePacket(const std::vector<uint8_t>& bytes, bool compress,
                                                          const std::shared_ptr<RsaKeyPublic>& serverKey,
                                                          const std::optional<std::string>& exposedUsername,
                                                          bool isSigned);

    // --- The logon (LoginServerConnectorLogon.cpp) ---
    // "logon_init" and "logon" over one connection, then the contact-list event to
    // the delegate; NO with the error set otherwise. Command thread.
    bool signIn(const std::shared_ptr<AccountEntry>& account, const std::shared_ptr<Trigger>& cancelTrigger,
                LoginServerError* returnedError);
    // "logon_init" over the connection already open; nothing when the envelope failed.
    std::optional<nlohmann::json> logonInit(const std::string& publicKey, bool exposeUsername,
                                            const std::shared_ptr<Trigger>& cancel);
    // "logon" with the contact list's hash (protocol 1) or its time stamp (2 and
    // above); nothing when the envelope failed or the answer was empty.
    std::optional<nlohmann::json> logon(const std::string& passHash, const std::string& publicKey,
                                        const std::string& listHash, double conversationsTimestamp);
    std::optional<nlohmann::json> logon(const std::string& passHash, const std::string& publicKey,
                                        double timestamp, double conversationsTimestamp);
    // "logon_init" to every login server of the account at once; the first answer
    // wins and its connection becomes this connector's (MutliLoginConnector).
    std::optional<nlohmann::json> logonInitMulti(const std::shared_ptr<RsaKeyPublic>& userKey, bool exposeUsername,
                                                 const std::shared_ptr<Trigger>& cancel, LoginServerError* error);
    // The "logon_init" command object for the user's key text.
    nlohmann::json logonInitCommand(const std::string& publicKey) const;

    // --- Login-server commands (LoginServerConnectorCommands.cpp) ---
    // A row of the commands' table, and what one exchange brought.
    struct CommandRow;
    struct Exchange;
    // Each opens its own connection (the consumer network's for "check_username" and
    // "signup"), sends one command, reads one answer and closes the connection;
    // failures go to the delegate as ErrorEvents: 7 no connection, 8 a refusal,
    // unless said otherwise. A command that gets no answer, or that must be signed
    // while no key pair is installed, fails as one that could not connect. Command
    // thread or the fast reconnect's queue.
    // The contact list, from the server or, when "up to date", the stored one.
    std::optional<nlohmann::json> getContacts();
    // Enterprise accounts only: getContacts() as a re-get event.
    void regetContacts();
    bool regetConversationList();
    // Stores the list's text, then uploads it (consumer accounts). Neither while the
    // hub's contact list failed to load: the stored text would be lost.
    bool saveContacts(const std::string& contacts);
    void saveCachedContacts(const std::string& contacts);
    // The answer with "email" and "phone" as texts; empty after a failure.
    nlohmann::json getUserInfo();
    bool updateUserInfo(const std::string& email, const std::string& phoneNumber, const std::string& password);
    bool removeAccount();
    // The name the server knows and, in isAvailable, whether it is free; nothing
    // when refused or unanswered.
    std::optional<std::string> checkUsername(const std::string& name, bool* isAvailable, LoginServerError* error);
    bool createAccount(const std::string& name, const std::string& password, const std::string& email,
                       const std::string& phone, const std::string& did);
    bool changePassword(const std::string& password, const std::string& oldPassword);
    // {"userslist", "emailaddresses", "phonenumbers"} of the users found.
    nlohmann::json findUsers(const nlohmann::json& query);
    // Online users of the names found.
    std::vector<std::shared_ptr<User>> getUsersByName(const std::optional<std::string>& name);
    std::vector<std::shared_ptr<User>> getUsersByEmail(const std::optional<std::string>& email);
    // By name, then by e-mail when nobody was found.
    std::vector<std::shared_ptr<User>> findContacts(const std::string& text);
    // Sets the channel's description, subscriber count, owner and, when given,
    // options from the server; "not found" sends ErrorEvent 53 with that text as its
    // message and the channel's name as its additional info.
    bool getChannelInfo(const std::shared_ptr<Channel>& channel);
    bool subscribeChannel(const std::optional<std::string>& name);
    bool unsubscribeChannel(const std::optional<std::string>& name);
    // contactListTimestampResult, when given, receives the answer's "clts".
    bool removeChannel(const std::string& name, int64_t* contactListTimestampResult);
    bool createChannel(const std::optional<std::string>& name, const std::string& description,
                       const std::string& password, int type);
    bool updateChannel(const std::optional<std::string>& name, const std::string& description, bool usePassword,
                       const std::string& password, int type, bool fromOwner);
    // The channel's moderation lists: the answer, or nothing ("no permission" in
    // the error without an event).
    std::optional<nlohmann::json> getAdminDetails(const std::string& name, LoginServerError* error);
    std::optional<nlohmann::json> getBlockedEx(const std::string& name, int64_t offset, int64_t limit, bool isExact,
                                               const std::string& filter, LoginServerError* error);
    std::optional<nlohmann::json> getMutedEx(const std::string& name, int64_t offset, int64_t limit, bool isExact,
                                             const std::string& filter, LoginServerError* error);
    std::optional<nlohmann::json> getChannelTrustedUsersEx(const std::string& name, int64_t offset, int64_t limit,
                                                           bool isExact, const std::string& filter,
                                                           LoginServerError* error);
    std::optional<std::vector<nlohmann::json>> getChannelTrustedUsers(const std::string& name,
                                                                      LoginServerError* error);

    // --- Public keys (LoginServerConnectorKeys.cpp) ---
    // An enterprise login server's key comes from the server itself; the consumer
    // one is built in (Constants::loginServerKey).
    static std::shared_ptr<RsaKeyPublic> getLoginServerPublicKey(bool mesh, const NetworkAddress& address, bool tls);
    static std::shared_ptr<RsaKeyPublic> getMeshLoginServerPublicKey(const NetworkAddress& address, bool tls);
    // A user's key from the default login server; nullptr when none.
    std::shared_ptr<RsaKeyPublic> getPublicKey(const std::string& username, const std::optional<std::string>& network);
    // The key of the server at that IP address, from the default login server.
    std::shared_ptr<RsaKeyPublic> getPublicKeyForIp(const std::string& host);
    std::shared_ptr<RsaKeyPublic> getSupernodeKey(const std::string& host) { return getPublicKeyForIp(host); }
    // A supernode's key through the cache of 300 s, a failed fetch included; none,
    // without a request, for a missing address or an empty host.
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKeyByAddr(const std::shared_ptr<NetworkAddress>& address);
    // NO when the text holds a line feed, carriage return, tab, apostrophe or
    // double quote.
    static bool verifyUsername(const std::string& text);

    LoginServerConnector(const LoginServerConnector&) = delete;
    LoginServerConnector& operator=(const LoginServerConnector&) = delete;

private:
    static std::atomic<int64_t>& serverProtocolVersion() {
        static std::atomic<int64_t> version{1};
        return version;
    }
    // A block for the trigger that closes the socket in use then.
    Trigger::Block makeDisconnectBlock();
    // The address with the connector's TLS choice and the customization's realm.
    std::shared_ptr<NetworkAddress> withTls(const std::shared_ptr<const NetworkAddress>& address) const;
    // The server key for an encrypted body off TLS, fetched when none is known.
    std::shared_ptr<RsaKeyPublic> serverKeyForEnvelope();
    void setSocket(std::shared_ptr<QAsyncSocket> socket);
    // One command over a connection of its own; a signed one only with a valid key
    // pair to sign it, else it fails as if the server could not be reached.
    Exchange exchange(const CommandRow& row, nlohmann::json fields, LoginServerError* envelopeError = nullptr);
    std::optional<nlohmann::json> moderationList(const CommandRow& row, nlohmann::json fields,
                                                 LoginServerError* error);
    // The account's key pair is installed and valid.
    static bool canSign();
    void sendError(int code, const std::string& message = std::string());
    // YES for an answer without error; else ErrorEvent 7 (no answer: the server's
    // word is needed) or 8 (refused).
    bool succeeded(const Exchange& result);
    std::vector<std::shared_ptr<User>> usersOf(const Exchange& result);
    std::optional<nlohmann::json> sendLogon(const nlohmann::json& command);
    // The logon after the connection: closes it on every path.
    bool logonOnConnection(const std::shared_ptr<AccountEntry>& ae, const std::shared_ptr<Trigger>& cancel,
                           LoginServerError* error);

    const std::weak_ptr<TovikClient> client_;
    std::atomic<bool> serverSupportsTls_{false};
    std::atomic<bool> tls_;
    mutable std::mutex mutex_;  // guards the object fields below
    std::weak_ptr<EventListener> delegate_;
    std::shared_ptr<kit::RunLoop> runLoop_;
    std::string contactsFileName_;
    std::string localKillSwitchMessage_;
    std::shared_ptr<AccountEntry> ae_;
    std::shared_ptr<NetworkAddress> preferedLoginServer_;
    std::shared_ptr<RsaKeyPublic> serverPublicKey_;
    std::shared_ptr<QAsyncSocket> socket_;
    std::recursive_mutex exchangeMutex_;
    SnKeyCache snKeysByAddr_;
};

}  // namespace tovik
