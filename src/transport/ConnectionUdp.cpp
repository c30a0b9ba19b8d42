/*
 * Runs requests through the shared Server engine, directly to addresses or by way of the
 * supernode. An opened connection needs createConfirmationId() before send(); a send awaiting
 * confirmation and a read finish through the on... callbacks, which set the results that callers
 * poll. One flag covers both directions, so a read cannot start while a confirmed send waits. The
 * recursive lock lets methods call each other and lets callbacks arrive inside an engine call on
 * the same thread.
 */
#include "transport/ConnectionUdp.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "transport/Server.h"

namespace tovik {

ConnectionUdp::~ConnectionUdp() { reset(); }

std::string ConnectionUdp::toString() const {
    std::lock_guard lock(connectionLock_);
    std::string text = "ConnectionUDP:";
    // addresses_ has three states: unset means through the supernode's pipe, an empty list means
    // that no usable address was given, and otherwise it holds the direct targets.
    if (!addresses_) return text + " <supernode>";
    if (addresses_->empty()) return text + " <empty>";
    for (const auto& address : *addresses_) {
        text += ' ';
        text += address ? address->toString() : std::string("(null)");
    }
    return text;
}

int ConnectionUdp::open(std::optional<std::vector<std::shared_ptr<NetworkAddress>>> addresses) {
    std::lock_guard lock(connectionLock_);
    // A second open is refused until disconnect() or detach() has reset the connection.
    if (flagOpened_) {
        TLOG_ERROR("ConnectionUDP.connect: already connected");
        return NetworkResult::NR_NetworkError;
    }
    addresses_ = std::move(addresses);
    setConnectionId(Server::generateUniqueId());
    // Clearing the confirmation id makes send() refuse until createConfirmationId() has been
    // called for this opening.
    setConfirmationId(std::nullopt);
    flagSent_ = false;
    flagOpened_ = true;
    return NetworkResult::NR_Success;
}

int ConnectionUdp::connect(const std::shared_ptr<NetworkAddress>& address) {
    if (!address) return open(std::nullopt);
    return open(std::vector<std::shared_ptr<NetworkAddress>>{address});
}

// A null list or one with only null entries opens with an empty list, which is not the same as the
// pipe: isViaPipe() stays false.
int ConnectionUdp::connectAddresses(const Addresses* addresses) {
    std::vector<std::shared_ptr<NetworkAddress>> list;
    if (addresses)
        for (int64_t i = 0; i < addresses->size(); ++i)
            if (auto address = addresses->getAtIndex(i)) list.push_back(address);
    return open(std::move(list));
}

void ConnectionUdp::attach(const std::vector<std::shared_ptr<NetworkAddress>>& addresses,
                           const std::string& connectionId) {
    std::lock_guard lock(connectionLock_);
    // Needed before the connect below, which would refuse an opened connection. With an empty id,
    // or a null first address, the connection is left closed.
    disconnect();
    if (connectionId.empty()) return;
    if (addresses.empty()) {
        // An answer to what the supernode relayed: back through the pipe.
        connect(nullptr);
        setConnectionId(connectionId);
        return;
    }
    if (!addresses.front()) return;
    connect(addresses.front());
    // connect() has just made up an id of its own; the peer's id must replace it, so that the
    // answer belongs to the peer's exchange. The full address list then replaces the list of one.
    setConnectionId(connectionId);
    addresses_ = addresses;
}

std::optional<std::string> ConnectionUdp::createConfirmationId() {
    std::lock_guard lock(connectionLock_);
    setConfirmationId(Server::generateUniqueId());
    return confirmationId();
}

int ConnectionUdp::send(const std::vector<uint8_t>& data, bool confirmDelivery) {
    if (data.empty()) return NetworkResult::NR_Error;
    std::lock_guard lock(connectionLock_);
    std::optional<std::string> confirmation = confirmationId();
    if (!confirmation) {
        TLOG_ERROR("ConnectionUDP.send: disconnected");
        return NetworkResult::NR_UnknownServerError;
    }
    if (flagWorking_) {
        TLOG_ERROR("ConnectionUDP.send: busy");
        return NetworkResult::NR_NetworkError;
    }
    // State is set before the engine is called, because a callback on this thread may change it
    // during the call; setting it afterwards would overwrite that outcome.
    resultSend_ = NetworkResult::NR_InProgress;
    flagWorking_ = true;
    bool accepted = Server::get()->sendWithConnectionId(connectionId().value_or(""), confirmation,
                                                        addresses_ ? &*addresses_ : nullptr, data, shared_from_this(),
                                                        confirmDelivery, static_cast<int64_t>(timeout()));
    if (!accepted) {
        resultSend_ = NetworkResult::NR_NetworkError;
        flagWorking_ = false;
        return NetworkResult::NR_NetworkError;
    }
    // A confirmed send stays in progress until onSendComplete(), onTcpSendComplete() or
    // onSendError() ends it, and its time-out runs from here. An unconfirmed one is over once the
    // engine accepts it.
    if (confirmDelivery) {
        timeSendStart_ = kit::Clock::nowSinceReferenceDate();
        return NetworkResult::NR_InProgress;
    }
    resultSend_ = NetworkResult::NR_Success;
    flagWorking_ = false;
    return NetworkResult::NR_Success;
}

// Expects the lock to be held. With nothing queued it returns the last read's result and leaves
// packet as it was.
int ConnectionUdp::takeQueued(std::shared_ptr<ProtocolParser>& packet) {
    if (!bufferRead_.empty()) {
        packet = std::move(bufferRead_.front());
        bufferRead_.pop_front();
    }
    return packet ? NetworkResult::NR_Success : resultRead_;
}

int ConnectionUdp::read(std::shared_ptr<ProtocolParser>& packet) {
    std::lock_guard lock(connectionLock_);
    // Tested before the busy flag, so a packet that has already come can be fetched while another
    // operation runs.
    if (!bufferRead_.empty()) return takeQueued(packet);
    if (flagWorking_) {
        TLOG_ERROR("ConnectionUDP.read: busy");
        return NetworkResult::NR_NetworkError;
    }
    resultRead_ = NetworkResult::NR_InProgress;
    flagWorking_ = true;
    bool accepted = Server::get()->readWithConnectionId(connectionId().value_or(""), shared_from_this(),
                                                        static_cast<int64_t>(timeout()));
    if (!accepted) {
        resultRead_ = NetworkResult::NR_NetworkError;
        flagWorking_ = false;
        return NetworkResult::NR_NetworkError;
    }
    // The engine may have delivered a packet during the call above; then it is returned at once
    // and no waiting time is started.
    if (bufferRead_.empty()) {
        timeReadStart_ = kit::Clock::nowSinceReferenceDate();
        return NetworkResult::NR_InProgress;
    }
    return takeQueued(packet);
}

// Unlike the TCP connection, this does not wait: NR_InProgress means that the caller should ask
// again once isReadFinished() turns true. The parser is filled only on success, by taking over a
// packet that is already whole.
int ConnectionUdp::readWithParser(ProtocolParser* parser) {
    if (!parser) return NetworkResult::NR_Error;
    std::shared_ptr<ProtocolParser> packet;
    const int result = read(packet);
    if (result == NetworkResult::NR_Success) parser->takeOver(*packet);
    return result;
}

bool ConnectionUdp::isOpened() const {
    std::lock_guard lock(connectionLock_);
    return flagOpened_;
}

bool ConnectionUdp::isViaPipe() const {
    std::lock_guard lock(connectionLock_);
    return flagOpened_ && !addresses_;
}

// Replaces the base's test of the result, since what counts here is a packet waiting in the queue;
// after the last one is taken this is false again.
bool ConnectionUdp::isReadFinished() const {
    std::lock_guard lock(connectionLock_);
    return !bufferRead_.empty();
}

void ConnectionUdp::detach() {
    std::lock_guard lock(connectionLock_);
    // The engine is told only if an operation is still at work, and must be told before reset()
    // erases the id.
    if (flagWorking_)
        if (auto id = connectionId()) Server::get()->detach(*id);
    reset();
}

void ConnectionUdp::disconnect() {
    {
        // The engine's entries go with a send or read at work, and with a read that
        // brought its packet: it would stay queued until its time-out (30 s), each
        // request's adding to the list every later one searches and inserts in, and
        // catch nothing but the copies that the engine's list of packets handed on
        // drops anyway.
        std::lock_guard lock(connectionLock_);
        if (flagWorking_ || flagReceived_)
            if (auto id = connectionId()) Server::get()->cancel(*id);
    }
    reset();
}

void ConnectionUdp::reset() {
    std::lock_guard lock(connectionLock_);
    // Both results become errors, so someone still polling a closed connection sees a failure and
    // not an endless wait. Queued packets are dropped too.
    resultSend_ = resultRead_ = NetworkResult::NR_Error;
    addresses_.reset();
    flagOpened_ = flagSent_ = flagWorking_ = flagReceived_ = false;
    setConnectionId(std::nullopt);
    setConfirmationId(std::nullopt);
    bufferRead_.clear();
}

void ConnectionUdp::onSendComplete() {
    std::lock_guard lock(connectionLock_);
    flagSent_ = true;
    resultSend_ = NetworkResult::NR_Success;
    flagWorking_ = false;
}

void ConnectionUdp::onTcpSendComplete() {
    std::lock_guard lock(connectionLock_);
    // The pipe's completion ends the send only when the request went through the pipe; with direct
    // addresses it is ignored.
    if (!addresses_) onSendComplete();
}

void ConnectionUdp::onSendError(int result) {
    std::lock_guard lock(connectionLock_);
    resultSend_ = result;
    flagWorking_ = false;
}

void ConnectionUdp::onReadComplete(const std::shared_ptr<ProtocolParser>& packet) {
    std::lock_guard lock(connectionLock_);
    if (packet) bufferRead_.push_back(packet);
    // Stays set until reset(), even after the packet has been taken, so that disconnect() knows to
    // cancel the engine's entry.
    flagReceived_ = true;
    resultRead_ = NetworkResult::NR_Success;
    flagWorking_ = false;
}

// Packets queued earlier are kept and can still be read after the error.
void ConnectionUdp::onReadError(int result) {
    std::lock_guard lock(connectionLock_);
    resultRead_ = result;
    flagWorking_ = false;
}

}  // namespace tovik
