// What a datagram is before it is queued: the keep-alive answers and the contact
// list notice are taken here, from their own sources only; the rest goes into the
// incoming or the status-update queue, each bounded against floods.
#include "transport/Server.h"

#include "foundation/ByteRange.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <cstring>

namespace tovik {

namespace {

// The caller must have checked that offset and length lie inside data. The length test then keeps
// memcmp within the packet: a 2-byte packet is never compared with the 3-byte prefix "AL ".
bool startsWith(const std::vector<uint8_t>& data, int64_t offset, int64_t length, const char* prefix) {
    const auto size = static_cast<int64_t>(std::strlen(prefix));
    return length >= size && std::memcmp(data.data() + offset, prefix, static_cast<size_t>(size)) == 0;
}

}  // namespace

// Compares hosts only, so the sender's port plays no part; isFromRelay needs both host and port to
// match. Without a pipe no sender qualifies.
bool Server::isFromPipeSupernode(const NetworkAddress& sender) const {
    auto pipe = socketTcpPipe();
    if (!pipe) return false;
    auto remote = pipe->remoteAddr();
    return remote && remote->host() == sender.host();
}

bool Server::isFromRelay(const NetworkAddress& sender) const {
    std::lock_guard lock(engineSync_);
    return addrRl_ && addrRl_->host() == sender.host() && addrRl_->port() == sender.port();
}

// Answers true when the datagram is finished with, either handled or dropped, and false when the
// caller still has to deal with it.
bool Server::preProcessUdpPacket(const SocketDataBuffer& buffer) {
    const auto& data = buffer.getData();
    const int64_t offset = buffer.offset();
    const int64_t length = buffer.length();
    // A buffer without data, or with a range outside it, is dropped here, before the code below
    // reads through the offset.
    if (!data || !isRangeInside(data->size(), offset, length)) return true;
    // Longer datagrams skip the prefix tests and are left to the caller.
    if (length > kPreProcessMaxLength) return false;
    const NetworkAddress& sender = buffer.address();
    // The answer is exactly these two bytes; a longer packet that starts with "SN" goes on to the
    // tests below.
    if (length == 2 && startsWith(*data, offset, length, "SN")) {
        if (isFromPipeSupernode(sender)) onSupernodeKeepAliveAnswer(false);
        else TLOG_WARN("[SVR]->PPUP dropped a supernode keep-alive answer from {}", sender.toString(true));
        return true;
    }
    // An echo must be as long as the relay packet the monitor sends. With another length, or with
    // relay checks off, a packet starting with "RL" is not taken as an echo.
    if (sendRlka_ && static_cast<size_t>(length) == keepAlive_.relayPacketLength() && startsWith(*data, offset, length, "RL")) {
        if (isFromRelay(sender)) onRelayEcho();
        else TLOG_WARN("[SVR]->PPUP dropped a relay keep-alive echo from {}", sender.toString(true));
        return true;
    }
    if (Version::isMesh() && startsWith(*data, offset, length, "AL ")) {
        if (!isFromPipeSupernode(sender)) {
            TLOG_WARN("[SVR]->PPUP dropped a contact list notice from {}", sender.toString(true));
            return true;
        }
        TLOG_INFO("[SVR]->PPUP Contact list has changed");
        // The notice's own bytes go back to its sender as the confirmation, before the sink is
        // told of the change.
        confirmContactList(sender, std::vector<uint8_t>(data->begin() + offset, data->begin() + offset + length));
        if (auto sink = events()) sink->onServerContactListChanged();
        return true;
    }
    return false;
}

void Server::confirmContactList(const NetworkAddress& address, const std::vector<uint8_t>& data) {
    if (auto udp = openUdpSocket()) udp->send(data, address.host(), address.port(), kConfirmTag);
}

bool Server::isStatusUpdate(ServerInput& input) {
    // For a datagram this may be the call that parses it, so the cost of the first parse can fall
    // here.
    const auto& parser = input.parser();
    if (!parser || !parser->isDone() || parser->isFailed() || parser->contentType() != ContentTypeJson) return false;
    auto json = parser->getJson();
    if (!json || !json->is_object()) return false;
    auto command = json->find(TovikProtocol::command());
    // The type test must precede get, which throws when the JSON value is not a string.
    return command != json->end() && command->is_string() && command->get<std::string>() == TovikProtocol::statusUpdate();
}

bool Server::appendBounded(Queue<std::shared_ptr<ServerInput>>& queue, std::shared_ptr<ServerInput> input) {
    const int64_t bound = maxQueuedInputs_;
    {
        // The size test and the add share one lock; otherwise two threads could both see the last
        // free place and exceed the bound. With a bound of 100, a queue of 99 takes the packet and
        // a queue of 100 refuses it.
        std::lock_guard lock(queue);
        if (queue.size() < bound) {
            queue.add(std::move(input));
            return true;
        }
    }
    // A full queue keeps its older packets and refuses the new one. The count belongs to the
    // server, not to one queue, and only the first drop and each kDroppedInputsLogEvery-th are
    // logged, so a flood does not fill the log too.
    const int64_t dropped = ++droppedInputs_;
    if (dropped == 1 || dropped % kDroppedInputsLogEvery == 0)
        TLOG_WARN("[SVR] Incoming queue full ({} packets): {} packets dropped", bound, dropped);
    return false;
}

}  // namespace tovik
