/*
 * Races one sign-in command against a list of login servers and keeps the first reply that is a
 * JSON object. The calling thread makes one SocketEntry per server, queues runEntry() for them and
 * waits on the signaler; a task connects, sends, reads and hands its entry to sendComplete(),
 * where decideLocked() either ends the race or counts the entry out. A reply, the last failure,
 * the timeout and the cancel trigger end it through finishLocked(), and whichever comes first
 * under mutex_ fixes the result. finished_ is never set back, so an object runs one race.
 */
#include "signin/MutliLoginConnector.h"

#include "foundation/Constants.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"

namespace tovik {

namespace {

constexpr const char* kCantGetServerKey = "Can't get server key";
constexpr const char* kSendTimeout = "send timeout";

// The delegate is detached before the disconnect, so that it hears nothing of a close the race
// itself asked for.
void close(const std::shared_ptr<QAsyncSocket>& socket) {
    if (!socket) return;
    socket->setDelegate({});
    socket->disconnect();
}

}  // namespace

SocketEntry::SocketEntry(std::shared_ptr<QAsyncSocket> socket, std::shared_ptr<NetworkAddress> address,
                         std::shared_ptr<RsaKeyPublic> serverPublicKey)
    : socket(std::move(socket)), networkAddress(std::move(address)), serverPublicKey(std::move(serverPublicKey)) {}

bool SocketEntry::isEqual(const SocketEntry& other) const {
    if (!networkAddress || !other.networkAddress) return !networkAddress && !other.networkAddress;
    return *networkAddress == *other.networkAddress;
}

// An entry without an address hashes to 0, in step with isEqual(), which holds two such entries
// equal.
size_t SocketEntry::hash() const { return networkAddress ? networkAddress->hash() : 0; }

MutliLoginConnector::MutliLoginConnector(std::vector<std::shared_ptr<LoginServerEntry>> serversList,
                                         std::shared_ptr<AccountEntry> account, std::string command)
    : serversList_(std::move(serversList)), ae_(std::move(account)), command_(std::move(command)) {
    // An empty list is only logged here; multiLogonSendCommand() then ends the race at once and
    // returns false, with no error result set.
    if (serversList_.empty()) TLOG_ERROR("[MLC] No servers");
}

MutliLoginConnector::~MutliLoginConnector() {
    if (trigger_) trigger_->remove(triggerMultiLogin_);
}

bool MutliLoginConnector::tls() const {
    std::lock_guard lock(mutex_);
    return tls_;
}

std::optional<LoginServerError> MutliLoginConnector::errorResult() const {
    std::lock_guard lock(mutex_);
    return errorResult_;
}

std::shared_ptr<QAsyncSocket> MutliLoginConnector::socket() const {
    std::lock_guard lock(mutex_);
    return socket_;
}

std::shared_ptr<NetworkAddress> MutliLoginConnector::activeAddress() const {
    std::lock_guard lock(mutex_);
    return activeAddress_;
}

std::optional<nlohmann::json> MutliLoginConnector::jsonResponse() const {
    std::lock_guard lock(mutex_);
    return jsonResponse_;
}

bool MutliLoginConnector::multiLogonSendCommand(const std::shared_ptr<Trigger>& trigger) {
    multiLoginSetup(trigger);
    {
        // The lock is held until every task is queued, so no outcome can be decided while the loop
        // still walks arraySockets_.
        std::lock_guard lock(mutex_);
        if (arraySockets_.empty()) {
            finishLocked();
        } else {
            for (const auto& entry : arraySockets_)
                kit::DispatchQueue::global()->async(
                    [self = shared_from_this(), entry] { self->runEntry(entry); });
        }
    }
    // A trigger set before its block was added ends the race here. If the block has run as well,
    // cancelled() finds finished_ set and returns.
    if (trigger && trigger->getState()) cancelled();
    signaler_.eventWait(static_cast<double>(Constants::loginTimeout()));
    // finished_ is read without the lock, so an answer may still land between this test and
    // noResponse(), which therefore tests again under the lock.
    if (!finished_) noResponse();
    std::lock_guard lock(mutex_);
    // Both tests are needed: a server whose reply was no JSON object leaves no error, only an
    // absent response.
    return !errorResult_.has_value() && jsonResponse_.has_value();
}

void MutliLoginConnector::multiLoginSetup(const std::shared_ptr<Trigger>& trigger) {
    std::lock_guard lock(mutex_);
    for (const auto& socket : clearMultiLoginSocketsLocked(nullptr)) close(socket);
    arraySockets_.clear();
    for (const auto& server : serversList_)
        arraySockets_.push_back(
            std::make_shared<SocketEntry>(QAsyncSocket::create(), server->address(), server->publicKey()));
    if (trigger_) trigger_->remove(triggerMultiLogin_);
    trigger_ = trigger;
    if (!trigger_) return;
    // The connector owns this block, so a strong pointer in it would be a cycle that keeps the
    // connector alive for good.
    triggerMultiLogin_ = Trigger::makeBlock([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->cancelled();
    });
    trigger_->add(triggerMultiLogin_);
}

void MutliLoginConnector::runEntry(const std::shared_ptr<SocketEntry>& entry) {
    if (finished_) return;
    {
        std::lock_guard lock(mutex_);
        if (!entry->socket) return;
    }
    if (connectToMulti(entry)) {
        sendCommand(entry);
    } else {
        // sendComplete() needs the socket still in place, since decideLocked() ignores an entry
        // without one; only afterwards is it dropped.
        sendComplete(entry);
        std::lock_guard lock(mutex_);
        entry->socket = nullptr;
    }
}

bool MutliLoginConnector::connectToMulti(const std::shared_ptr<SocketEntry>& entry) {
    // Copies are taken under the lock because another thread may clear the entry during the
    // connect. The socket object lives on through this copy, and the lock is free while the
    // network is awaited.
    std::shared_ptr<QAsyncSocket> socket;
    std::shared_ptr<NetworkAddress> address;
    {
        std::lock_guard lock(mutex_);
        entry->socketError = std::nullopt;
        socket = entry->socket;
        address = entry->networkAddress;
    }
    if (!socket || !address) return false;
    // A failed TLS connect fails this server: a plain retry would let whoever
    // blocks the handshake read and answer the sign-in unauthenticated.
    kit::net::SocketError error;
    const bool connected = socket->connectTo(*address, LoginServerConnector::kConnectTimeout, &error);
    std::lock_guard lock(mutex_);
    if (connected) {
        entry->connected = true;
        return true;
    }
    entry->socketError = LoginServerError{error.message.empty() ? "can't connect" : error.message, 0};
    return false;
}

void MutliLoginConnector::sendCommand(const std::shared_ptr<SocketEntry>& entry) {
    std::shared_ptr<QAsyncSocket> socket;
    std::shared_ptr<NetworkAddress> address;
    std::shared_ptr<RsaKeyPublic> key;
    {
        std::lock_guard lock(mutex_);
        socket = entry->socket;
        address = entry->networkAddress;
        key = entry->serverPublicKey;
    }
    if (!socket || !address) return sendComplete(entry);
    const std::vector<uint8_t> bytes(command_.begin(), command_.end());
    // Only a connection without TLS needs the server's key; makePacket() gets nullptr for a secure
    // one. A fetched key also goes to the account's list, which ignores it when the server is not
    // listed.
    if (!socket->isSecure() && !key) {
        key = LoginServerConnector::getLoginServerPublicKey(ae_ && ae_->mesh(), *address, address->tls());
        if (key) {
            if (const auto list = ae_ ? ae_->getLoginServersList() : nullptr) list->setPublicKey(address, key);
            std::lock_guard lock(mutex_);
            entry->serverPublicKey = key;
        } else {
            {
                std::lock_guard lock(mutex_);
                entry->socketError = LoginServerError{kCantGetServerKey, 0};
            }
            return sendComplete(entry);
        }
    }
    auto packet =
        LoginServerConnector::makePacket(bytes, false, socket->isSecure() ? nullptr : key, std::nullopt, false);
    // Without a packet, or with a reply that is unfinished or failed, jsonResult stays unset and
    // the server counts as failed without a socketError.
    if (packet) {
        socket->writeData(std::move(*packet), Constants::loginTimeout() / 1000.0, 0);
        ProtocolParser parser;
        ProtocolParser::readFromStream(*socket, parser, Constants::networkOperationTimeout());
        if (parser.isDone() && !parser.isFailed()) {
            const auto body = parser.getBodyString();
            std::lock_guard lock(mutex_);
            entry->jsonResult = body;
        }
    }
    sendComplete(entry);
}

void MutliLoginConnector::sendComplete(const std::shared_ptr<SocketEntry>& entry) {
    // The losers close after the lock is let go, so that the waiter goes on at once.
    Sockets closing;
    {
        std::lock_guard lock(mutex_);
        closing = decideLocked(entry);
    }
    for (const auto& socket : closing) close(socket);
}

// Each outcome overwrites the one before it, so when every server fails the caller sees the
// address and error of the last to finish. An entry without a socket was counted out or cleared
// earlier and changes nothing.
MutliLoginConnector::Sockets MutliLoginConnector::decideLocked(const std::shared_ptr<SocketEntry>& entry) {
    if (finished_ || !entry || !entry->socket) return {};
    activeAddress_ = entry->networkAddress;
    jsonResponse_ = std::nullopt;
    if (entry->jsonResult && !entry->jsonResult->empty()) {
        // Parsing without exceptions gives a discarded value for bad text, which is no object:
        // "[1]" and "oops" both count as failures, while "{}" wins.
        auto json = nlohmann::json::parse(*entry->jsonResult, nullptr, false);
        if (json.is_object()) jsonResponse_ = std::move(json);
    }
    errorResult_ = entry->socketError;
    tls_ = entry->socket->isSecure();
    socket_ = entry->socket;
    if (jsonResponse_) {
        finishLocked();
        return clearMultiLoginSocketsLocked(entry);
    }
    // A null socket marks the entry as counted out. With three servers, the first two failures
    // leave the race open because another entry still has its socket; the third finds none and
    // ends it.
    entry->socket = nullptr;
    for (const auto& other : arraySockets_)
        if (other->socket) return {};
    finishLocked();
    return {};
}

void MutliLoginConnector::noResponse() {
    Sockets closing;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        closing = clearMultiLoginSocketsLocked(nullptr);
        activeAddress_ = nullptr;
        jsonResponse_ = std::nullopt;
        errorResult_ = LoginServerError{kSendTimeout, 0};
        finishLocked();
    }
    for (const auto& socket : closing) close(socket);
}

// Can come from the trigger's block as well as from the waiting thread; the finished_ test lets
// only the first ending write a result.
void MutliLoginConnector::cancelled() {
    Sockets closing;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        closing = clearMultiLoginSocketsLocked(nullptr);
        jsonResponse_ = std::nullopt;
        errorResult_ = LoginServerError{"user cancelled", 0};
        finishLocked();
    }
    for (const auto& socket : closing) close(socket);
}

MutliLoginConnector::Sockets MutliLoginConnector::clearMultiLoginSocketsLocked(
    const std::shared_ptr<SocketEntry>& keep) {
    Sockets closing;
    for (const auto& entry : arraySockets_) {
        // The kept entry is matched by address, not by pointer.
        if (keep && entry->isEqual(*keep)) continue;
        if (entry->socket) closing.push_back(std::move(entry->socket));
        entry->socket = nullptr;
        entry->networkAddress = nullptr;
        entry->jsonResult = std::nullopt;
        entry->serverPublicKey = nullptr;
        entry->connected = false;
    }
    return closing;
}

// Call with mutex_ held and the result already written, so that whoever sees finished_ set reads
// the final outcome.
void MutliLoginConnector::finishLocked() {
    finished_ = true;
    signaler_.eventNotifyEx();
}

}  // namespace tovik
