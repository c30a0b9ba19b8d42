/*
 * Opens a blocking connection to a login server and exchanges a command for its answer over it. A
 * caller first connects with connect() or connectConsumer(), then calls sendCommand(), which wraps
 * the text in a packet, writes it and reads the answer through a parser. The account, preferred
 * address, server key and socket are guarded by mutex_, which is released before network work. A
 * cancel trigger closes the socket under the running step.
 */
#include "signin/LoginServerConnector.h"

#include "config/Customization.h"
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "signin/LoginServers.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"

namespace tovik {

namespace {

constexpr const char* kCantGetServerKey = "Can't get server key";
constexpr const char* kParserFailed = "Parser failed";
constexpr const char* kUserCancelled = "user cancelled";

void setError(LoginServerError* error, std::string domain) {
    if (error) *error = LoginServerError{std::move(domain), 0, nlohmann::json::object()};
}

// Registers a block on the trigger for the life of one blocking step.
class TriggerRegistration {
public:
    // The block is kept as a member because remove() needs the same block that was added; a null
    // trigger makes both steps empty.
    TriggerRegistration(std::shared_ptr<Trigger> trigger, Trigger::Block block)
        : trigger_(std::move(trigger)), block_(std::move(block)) {
        if (trigger_) trigger_->add(block_);
    }
    // Removal on every way out of the step, early returns included, keeps a later cancel from
    // running a block for a finished step.
    ~TriggerRegistration() {
        if (trigger_) trigger_->remove(block_);
    }
    TriggerRegistration(const TriggerRegistration&) = delete;
    TriggerRegistration& operator=(const TriggerRegistration&) = delete;

private:
    const std::shared_ptr<Trigger> trigger_;
    const Trigger::Block block_;
};

}  // namespace

// The key lookup handed to snKeysByAddr_ holds a raw this, so it may run only while the connector
// lives.
LoginServerConnector::LoginServerConnector(std::weak_ptr<TovikClient> client)
    : client_(std::move(client)),
      tls_(TovikConfig::get()->tls()),
      snKeysByAddr_([this](const std::string& host) { return getSupernodeKey(host); }) {}

LoginServerConnector::~LoginServerConnector() { disconnect(); }

// Returns a strong pointer taken under the lock, or nullptr once the listener is gone; the
// connector itself does not keep the listener alive.
std::shared_ptr<EventListener> LoginServerConnector::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void LoginServerConnector::setDelegate(std::weak_ptr<EventListener> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<kit::RunLoop> LoginServerConnector::runLoop() const {
    std::lock_guard lock(mutex_);
    return runLoop_;
}

void LoginServerConnector::setRunLoop(std::shared_ptr<kit::RunLoop> runLoop) {
    std::lock_guard lock(mutex_);
    runLoop_ = std::move(runLoop);
}

void LoginServerConnector::sendEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    if (const auto* error = dynamic_cast<const ErrorEvent*>(event.get()))
        TLOG_ERROR("[LSC] Error: {} {}", error->errorCode(), error->errorMessage());
    // delegate() has released the lock by now, so the listener may call back into the connector
    // without a deadlock on mutex_.
    if (const auto listener = delegate()) listener->onEvent(event);
}

std::shared_ptr<AccountEntry> LoginServerConnector::account() const {
    std::lock_guard lock(mutex_);
    return ae_;
}

void LoginServerConnector::setAccount(std::shared_ptr<AccountEntry> account) {
    std::lock_guard lock(mutex_);
    ae_ = std::move(account);
}

std::string LoginServerConnector::contactsFileName() const {
    std::lock_guard lock(mutex_);
    return contactsFileName_;
}

void LoginServerConnector::setContactsFileName(std::string name) {
    std::lock_guard lock(mutex_);
    contactsFileName_ = std::move(name);
}

std::string LoginServerConnector::localKillSwitchMessage() const {
    std::lock_guard lock(mutex_);
    return localKillSwitchMessage_;
}

void LoginServerConnector::setLocalKillSwitchMessage(std::string message) {
    std::lock_guard lock(mutex_);
    localKillSwitchMessage_ = std::move(message);
}

std::shared_ptr<NetworkAddress> LoginServerConnector::preferedLoginServer() const {
    std::lock_guard lock(mutex_);
    return preferedLoginServer_;
}

void LoginServerConnector::setPreferedLoginServer(std::shared_ptr<NetworkAddress> address) {
    std::lock_guard lock(mutex_);
    preferedLoginServer_ = std::move(address);
}

std::shared_ptr<RsaKeyPublic> LoginServerConnector::serverPublicKey() const {
    std::lock_guard lock(mutex_);
    return serverPublicKey_;
}

void LoginServerConnector::setServerPublicKey(std::shared_ptr<RsaKeyPublic> key) {
    std::lock_guard lock(mutex_);
    serverPublicKey_ = std::move(key);
}

// Forgets the key both here and at the preferred address in the account's list, so that
// serverKeyForEnvelope() asks for it again. Without an account or a preferred address only the
// local copy is cleared.
void LoginServerConnector::clearServerPublicKey() {
    setServerPublicKey(nullptr);
    const auto prefered = preferedLoginServer();
    const auto ae = account();
    const auto list = ae ? ae->getLoginServersList() : nullptr;
    if (prefered && list) list->setPublicKey(prefered, nullptr);
}

void LoginServerConnector::setSocket(std::shared_ptr<QAsyncSocket> socket) {
    std::lock_guard lock(mutex_);
    socket_ = std::move(socket);
}

std::shared_ptr<QAsyncSocket> LoginServerConnector::socket() const {
    std::lock_guard lock(mutex_);
    return socket_;
}

// --- Connections ---

std::shared_ptr<NetworkAddress> LoginServerConnector::withTls(
    const std::shared_ptr<const NetworkAddress>& address) const {
    // Works on a copy, so the caller's address object keeps its own TLS setting; without a
    // customization there is no realm.
    if (!address) return nullptr;
    const auto customization = TovikClient::getCustomization();
    return std::make_shared<NetworkAddress>(*address, tls_.load(),
                                            customization ? customization->tlsRealm() : std::nullopt);
}

std::shared_ptr<NetworkAddress> LoginServerConnector::getPrimaryLoginServerAddress() {
    // Alternate addresses override everything: the preferred server and its key are dropped
    // together, because a key kept from another server would not fit the new address.
    if (Constants::hasAlternateAddresses()) {
        {
            std::lock_guard lock(mutex_);
            preferedLoginServer_ = nullptr;
            serverPublicKey_ = nullptr;
        }
        return withTls(Constants::getLoginServer());
    }
    // The order is the preferred server, then the primary of the account's list (or of the
    // consumer list when there is no account), then the address from Constants.
    if (auto prefered = preferedLoginServer()) return prefered;
    const auto ae = account();
    const std::shared_ptr<LoginServers> list =
        ae ? ae->getLoginServersList() : std::static_pointer_cast<LoginServers>(LoginServersConsumer::get());
    if (auto address = withTls(list ? list->getPrimaryAddress() : nullptr)) return address;
    TLOG_ERROR("[LSC] Using Login server from Constants!!!");
    return Constants::getLoginServer();
}

// Ignores the account and the preferred server, and takes the TLS realm from the stock
// customization rather than the current one.
std::shared_ptr<NetworkAddress> LoginServerConnector::getPrimaryLoginServerAddressConsumer() const {
    const auto address = Constants::hasAlternateAddresses() ? Constants::getLoginServer()
                                                            : LoginServersConsumer::get()->getPrimaryAddress();
    if (!address) return nullptr;
    return std::make_shared<NetworkAddress>(*address, tls_.load(), CustomizatonStock().tlsRealm());
}

bool LoginServerConnector::connect(const std::shared_ptr<Trigger>& cancel) {
    return connectTo(getPrimaryLoginServerAddress(), cancel);
}

bool LoginServerConnector::connectConsumer(const std::shared_ptr<Trigger>& cancel) {
    return connectTo(getPrimaryLoginServerAddressConsumer(), cancel);
}

Trigger::Block LoginServerConnector::makeDisconnectBlock() {
    // Holds the very socket of this step, so that a late block never closes a
    // later exchange's connection.
    return Trigger::makeBlock([socket = this->socket()] {
        if (!socket) return;
        socket->setDelegate({});
        socket->disconnect();
    });
}

bool LoginServerConnector::connectTo(const std::shared_ptr<NetworkAddress>& address,
                                     const std::shared_ptr<Trigger>& cancel) {
    disconnect();
    if (!address) return false;
    auto socket = QAsyncSocket::create();
    {
        std::lock_guard lock(mutex_);
        // Stored before makeDisconnectBlock() is called, since that block takes its socket from
        // socket(); in the other order a cancel would find none to close.
        socket_ = socket;
    }
    if (cancel && cancel->getState()) return false;
    TriggerRegistration registration(cancel, makeDisconnectBlock());
    kit::net::SocketError error;
    const bool connected = socket->connectTo(*address, kConnectTimeout, &error);
    if (!connected)
        TLOG_INFO("[LSC] cannot connect to {}{}", address->toString(), address->tls() ? " over TLS" : "");
    // The trigger is checked again because it may fire during the connect or just before the block
    // was registered; a connection made in spite of a cancel still counts as failed.
    return connected && !(cancel && cancel->getState());
}

void LoginServerConnector::disconnect() {
    std::shared_ptr<QAsyncSocket> socket;
    {
        std::lock_guard lock(mutex_);
        // Moving the socket out empties socket_ under the lock, so of two concurrent calls only
        // one closes it, and the close itself runs unlocked.
        socket = std::move(socket_);
    }
    if (!socket) return;
    socket->setDelegate({});
    socket->disconnect();
}

// True means the sign-in was cancelled and error is filled; otherwise error is left untouched, and
// a missing trigger counts as not cancelled.
bool LoginServerConnector::checkSignInCancel(const std::shared_ptr<Trigger>& cancel, LoginServerError* error) {
    if (!cancel || !cancel->getState()) return false;
    setError(error, kUserCancelled);
    return true;
}

// --- The command envelope ---

std::optional<std::vector<uint8_t>> LoginServerConnector::makePacket(const std::vector<uint8_t>& bytes,
                                                                     bool compress,
                                                                     const std::shared_ptr<RsaKeyPublic>& serverKey,
                                                                     const std::optional<std::string>& exposedUsername,
                                                                     bool isSigned) {
    // Without a user name the header has no network line either: the empty network.
    const std::optional<std::string> network =
        exposedUsername ? std::nullopt : std::optional<std::string>(std::string());
    // A signature is asked for only together with a user name, so isSigned has no effect without
    // one.
    return TovikProtocol::getEncryptedPacket(getKeyIndex(), bytes, exposedUsername, "", "",
                                             isSigned && exposedUsername.has_value(), network, "", -1, "", "", "",
                                             serverKey, nullptr, compress);
}

// Uses the remembered key or looks one up for the primary address, then stores it here and in the
// account's list so the next command can skip the lookup; a failure stores nothing and gives
// nullptr.
std::shared_ptr<RsaKeyPublic> LoginServerConnector::serverKeyForEnvelope() {
    if (auto key = serverPublicKey()) return key;
    const auto address = getPrimaryLoginServerAddress();
    const auto ae = account();
    if (!address) return nullptr;
    auto key = getLoginServerPublicKey(ae && ae->mesh(), *address, tls_);
    if (!key) return nullptr;
    setServerPublicKey(key);
    if (const auto list = ae ? ae->getLoginServersList() : nullptr) list->setPublicKey(address, key);
    return key;
}

std::optional<std::string> LoginServerConnector::sendCommand(const std::string& command, bool isSigned,
                                                             bool isEncrypted, bool isCompressed, bool isConsumer,
                                                             bool exposeUsername, LoginServerError* error,
                                                             const std::shared_ptr<Trigger>& cancel) {
    const auto socket = this->socket();
    const std::vector<uint8_t> bytes(command.begin(), command.end());
    const auto ae = account();
    // Mesh accounts get uncompressed packets unless the command is a consumer one: with mesh set,
    // isCompressed true and isConsumer false, compress is false.
    const bool compress = isCompressed && (isConsumer || !(ae && ae->mesh()));
    std::shared_ptr<RsaKeyPublic> serverKey;
    // A secure socket makes the envelope's own encryption unnecessary, so the key, and the lookup
    // it may cost, is needed only on a plain one.
    if (isEncrypted && !(socket && socket->isSecure())) {
        serverKey = serverKeyForEnvelope();
        if (!serverKey) {
            setError(error, kCantGetServerKey);
            return std::nullopt;
        }
    }
    const std::optional<std::string> username =
        exposeUsername ? std::optional<std::string>(ae ? ae->username() : std::string()) : std::nullopt;
    auto packet = makePacket(bytes, compress, serverKey, username, isSigned);
    if (!socket || !packet) {
        setError(error, kParserFailed);
        return std::nullopt;
    }
    // From here a cancel closes the connection. An answer left unfinished by that is reported as a
    // parser failure like any other; checkSignInCancel() is what tells a cancel apart.
    TriggerRegistration registration(cancel, makeDisconnectBlock());
    socket->writeData(std::move(*packet), kWriteTimeout, 0);
    ProtocolParser parser;
    ProtocolParser::readFromStream(*socket, parser, Constants::networkOperationTimeout());
    if (!parser.isDone() || parser.isFailed()) {
        setError(error, kParserFailed);
        return std::nullopt;
    }
    // An answer without a body is a success with an empty string; nullopt is kept for failures.
    return parser.getBodyString().value_or("");
}

std::optional<std::string> LoginServerConnector::sendCommand(const std::string& command, bool isSigned,
                                                             bool isEncrypted, bool isCompressed,
                                                             LoginServerError* error,
                                                             const std::shared_ptr<Trigger>& cancel) {
    return sendCommand(command, isSigned, isEncrypted, isCompressed, false, true, error, cancel);
}

// Rejects line breaks, tabs and both kinds of quote: "o'neil" fails, while an empty text passes.
bool LoginServerConnector::verifyUsername(const std::string& text) {
    return text.find_first_of("\n\r\t'\"") == std::string::npos;
}

}  // namespace tovik
