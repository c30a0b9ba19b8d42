/*
 * Carries requests over a TCP socket: connect() makes the socket, send() hands it bytes, and
 * readWithParser() blocks while feeding a parser. The blocking calls work on a local copy of the
 * socket pointer without the lock and compare it with socket_ afterwards, so disconnect() or
 * detachSocket() can step in. Surplus bytes wait in pending_ for the next read or return to the
 * socket on detach.
 */
#include "transport/ConnectionTcp.h"

#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"

#include <algorithm>
#include <cmath>

namespace tovik {

// Takes this connection off the socket as its delegate, as the socket is shared and may outlive
// it.
ConnectionTcp::~ConnectionTcp() {
    if (socket_) socket_->setDelegate({});
}

std::string ConnectionTcp::toString() const {
    std::lock_guard lock(connectionLock_);
    return "ConnectionTcP: " + (address_ ? address_->toString() : std::string("(null)"));
}

std::shared_ptr<QAsyncSocket> ConnectionTcp::socket() const {
    std::lock_guard lock(connectionLock_);
    return socket_;
}

int ConnectionTcp::connect(const std::shared_ptr<NetworkAddress>& address) {
    if (!address) return NetworkResult::NR_UnknownServerError;
    std::shared_ptr<QAsyncSocket> socket;
    {
        std::lock_guard lock(connectionLock_);
        if (socket_) return NetworkResult::NR_NetworkError;
        // Stored before the blocking connect, so that disconnect() can find and close it. A failed
        // connect leaves it in place, and disconnect() must then be called before another attempt.
        socket_ = socket = QAsyncSocket::create(weak_from_this());
        if (isVoIP_) socket->enableVoIP();
        address_ = address;
    }
    // Outside the lock: a disconnect() meanwhile ends the connect at once.
    bool connected = socket->connectTo(*address, std::max(timeout(), 1.0));
    std::lock_guard lock(connectionLock_);
    // A different or missing socket_ means that disconnect() or detachSocket() ran during the
    // connect, so even an established link is reported as an error.
    if (!connected || socket_ != socket) return NetworkResult::NR_ConnectionError;
    buffer_.assign(kBufferSize, 0);
    pending_.clear();
    return NetworkResult::NR_Success;
}

// Success means that the bytes were handed to the socket, not that they arrived; confirmDelivery
// has no effect over TCP.
int ConnectionTcp::send(const std::vector<uint8_t>& data, bool /*confirmDelivery*/) {
    if (data.empty()) return NetworkResult::NR_Error;
    std::lock_guard lock(connectionLock_);
    if (!socket_) return NetworkResult::NR_UnknownServerError;
    timeSendStart_ = kit::Clock::nowSinceReferenceDate();
    socket_->writeData(data, timeout(), 0);
    resultSend_ = NetworkResult::NR_Success;
    flagWorking_ = false;
    return NetworkResult::NR_Success;
}

int ConnectionTcp::readWithParser(ProtocolParser* parser) {
    if (!parser) return NetworkResult::NR_Error;
    std::shared_ptr<QAsyncSocket> socket;
    double started = 0;
    std::vector<uint8_t> pending;
    {
        std::lock_guard lock(connectionLock_);
        // One read at a time: the flag keeps a second reader away from readChunk_ and from the
        // parser's byte order while the lock is released.
        if (!socket_ || flagWorking_) return NetworkResult::NR_UnknownServerError;
        resultRead_ = NetworkResult::NR_InProgress;
        flagWorking_ = true;
        timeReadStart_ = started = kit::Clock::nowSinceReferenceDate();
        socket = socket_;
        // Bytes left by the previous read are fed first, before the socket is asked for more.
        pending.swap(pending_);
    }
    const double limit = timeout();
    int result = NetworkResult::NR_InProgress;
    size_t fed = 0;
    std::vector<uint8_t> leftover;
    if (!readChunk_) readChunk_.reset(new uint8_t[kLargestRead]);
    uint8_t* const chunk = readChunk_.get();
    while (result == NetworkResult::NR_InProgress) {
        const uint8_t* bytes = pending.data();
        size_t count = pending.size();
        if (count == 0) {
            // Before the header the packet's length is unknown: the read takes what has
            // come, so that a large reply's first bytes need not wait for a read of their own.
            const int64_t missing = parser->contentOffset() > 0 ? parser->getMissingLength() : 0;
            // With the header read, a packet missing 500 bytes asks for 2048, one missing 100000
            // asks for just that, and one missing 1000000 asks for 262144.
            const size_t wanted =
                missing > 0 ? std::clamp(static_cast<size_t>(missing), kBufferSize, kLargestRead) : kLargestRead;
            // The time left counts from the start of the whole read, not of this chunk. The floor
            // of 1 second means that the last read may run slightly past the limit.
            double left = started + limit - kit::Clock::nowSinceReferenceDate();
            int64_t read = socket->syncRead(chunk, static_cast<int64_t>(wanted), std::max(left, 1.0));
            if (read < 1) {
                // A packet left unfinished by the time-out may be read on; one whose
                // socket closed cannot be.
                bool timedOut = kit::Clock::nowSinceReferenceDate() >= started + limit;
                // Started at 100 with a limit of 30, an empty read at 130 after 500 fed bytes
                // gives success with an unfinished packet, so the caller must ask the parser
                // whether it is done. At 110 the same empty read is an error.
                result = fed > 0 && timedOut ? NetworkResult::NR_Success : NetworkResult::NR_NetworkError;
                break;
            }
            bytes = chunk;
            count = static_cast<size_t>(read);
        }
        size_t taken = parser->writeFrom(bytes, count);
        fed += taken;
        // Copied before pending is cleared, as bytes may point into it. If 3000 bytes came and the
        // packet ended after 2600, the other 400 are kept.
        leftover.assign(bytes + taken, bytes + count);
        pending.clear();
        if (parser->isDone()) {
            result = NetworkResult::NR_Success;
        } else if (parser->isFailed()) {
            leftover.clear();
            result = NetworkResult::NR_NetworkError;
        } else if (std::floor(kit::Clock::nowSinceReferenceDate()) > started + limit) {
            result = NetworkResult::NR_NetworkError;
        }
    }
    std::lock_guard lock(connectionLock_);
    // Leftovers of a socket that was closed or handed over meanwhile are dropped, so they cannot
    // mix with another socket's data.
    if (socket_ == socket) pending_ = std::move(leftover);
    resultRead_ = result;
    flagWorking_ = false;
    return result;
}

void ConnectionTcp::disconnect() {
    std::lock_guard lock(connectionLock_);
    if (socket_) {
        // The delegate goes first, so that closing the socket is not reported back to this
        // connection.
        socket_->setDelegate({});
        socket_->disconnect();
        socket_.reset();
    }
    address_.reset();
    pending_.clear();
}

std::shared_ptr<QAsyncSocket> ConnectionTcp::detachSocket() {
    std::lock_guard lock(connectionLock_);
    std::shared_ptr<QAsyncSocket> socket = std::move(socket_);
    socket_.reset();
    if (!socket) return socket;
    socket->setDelegate({});
    // What the last read took past its packet belongs to the socket's next reader.
    socket->unreadData(std::move(pending_));
    pending_.clear();
    return socket;
}

bool ConnectionTcp::isOpened() const {
    std::lock_guard lock(connectionLock_);
    return socket_ != nullptr;
}

}  // namespace tovik
