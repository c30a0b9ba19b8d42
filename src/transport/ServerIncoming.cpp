// Received packets: datagrams from the UDP socket, the pipe's byte stream cut into
// packets, and their hand-over on the engine thread by content type.
#include "transport/Server.h"

#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "transport/ConnectionUdp.h"

#include <algorithm>

namespace tovik {

void Server::onReceived(kit::net::UdpSocket&, std::vector<uint8_t> data, const std::string& host, int port) {
    if (!running_) return;
    NetworkAddress sender;
    sender.setHost(host);
    sender.setPort(port);
    const auto length = static_cast<int64_t>(data.size());
    auto buffer = std::make_shared<SocketDataBuffer>(std::move(data), 0, length, sender);
    if (preProcessUdpPacket(*buffer)) return;
    takeInput(std::make_shared<ServerInput>(std::move(buffer)));
}

void Server::onSocketDidReadData(QAsyncSocket&, const std::vector<uint8_t>& data, long) {
    TLOG_VERBOSE("[SVR] TCP didReadData Entry");
    std::shared_ptr<QAsyncSocket> pipe;
    std::shared_ptr<ProtocolParser> parser;
    {
        std::lock_guard lock(engineSync_);
        pipe = socketTcpPipe();
        parser = tcpPipeParser_;
    }
    if (pipe && parser) {
        // The parser takes exactly the bytes of its packet, so one chunk can yield
        // several packets and a packet's end never takes bytes of the next one.
        size_t position = 0;
        while (position < data.size()) {
            position += parser->writeFrom(data.data() + position, data.size() - position);
            TLOG_VERBOSE("[SVR] Parser state: {} missing bytes, {} ready, {} error", parser->getMissingLength(),
                         parser->isDone(), parser->isFailed());
            if (parser->isFailed()) {
                // Past a framing fault the stream's next bytes are the middle of some
                // packet, where no parser finds the next one's start: the pipe is not
                // read further. Its disconnect asks the hub for the reconnect, which
                // installs a new pipe with a new parser; packets queued above stay.
                TLOG_ERROR("[SVR] onSocket: parser has failed, closing the pipe to reconnect");
                pipe->disconnect();
                return;
            }
            if (!parser->isDone()) break;
            TLOG_VERBOSE("[SVR] Queue input at {} of {}", position, data.size());
            takeInput(std::make_shared<ServerInput>(std::shared_ptr<ProtocolParser>(parser->copyProtocolParser())));
            parser->nextPacket();
        }
    }
    if (pipe) pipe->readDataWithTimeout(kPipeReadTimeout, kPipeTag);
}

void Server::takeInput(std::shared_ptr<ServerInput> input) {
    const std::shared_ptr<ProtocolParser>& parser = input->parser();
    if (parser && running_ && !stopping_) {
        // The reply to a request of the client's own completes it here, on the queue
        // that received it: the engine thread would only pass it on, a hand-off more
        // for every request. The engine takes the rest from the first other packet on.
        while (completeOwnRequest(*input))
            if (!parser->nextPacket()) return;
    }
    enqueueInput(std::move(input));
}

bool Server::completeOwnRequest(ServerInput& input) {
    ProtocolParser& parser = *input.parser();
    if (!parser.isDone() || parser.isFailed()) return false;
    switch (parser.contentType()) {
        case ContentTypeConfirm:
            processDelivery(parser, false);
            return true;
        case ContentTypeJson: {
            const std::string connectionId = parser.connectionId();
            if (connectionId.empty()) return false;
            auto read = findRead(connectionId);
            if (!read) return false;
            TLOG_VERBOSE("[SVR]->PP processPacket {}", static_cast<int>(parser.contentType()));
            receiveText(input);
            if (!isResent(input)) handToRead(*read, input);
            return true;
        }
        default:
            return false;
    }
}

void Server::enqueueInput(std::shared_ptr<ServerInput> input) {
    auto q = queues();
    if (!q) return;
    // The status test parses a datagram here, on the receiving queue.
    auto& queue = isStatusUpdate(*input) ? q->statusUpdate : q->incoming;
    if (appendBounded(queue, std::move(input))) queueProcessEvent();
}

void Server::processInputQueue() {
    auto q = queues();
    if (!q) return;
    // Taken all at once, oldest first: one by one off the front would move the rest
    // of a long queue for each packet. Packets queued meanwhile wait for the next pass.
    std::vector<std::shared_ptr<ServerInput>> inputs;
    {
        std::lock_guard lock(q->incoming);
        inputs = q->incoming.queue();
        q->incoming.reset();
    }
    for (const auto& input : inputs) {
        if (isCancelled() || stopping_) return;
        processPacket(*input);
    }
}

void Server::processPacket(ServerInput& input) {
    const std::shared_ptr<ProtocolParser>& parser = input.parser();
    if (!parser) return;
    do {
        if (!parser->isDone() || parser->isFailed()) continue;
        TLOG_VERBOSE("[SVR]->PP processPacket {}", static_cast<int>(parser->contentType()));
        switch (parser->contentType()) {
            case ContentTypeJson:
                receiveText(input);
                processIncoming(input);
                break;
            case ContentTypeAudio:
                processData(input);
                break;
            case ContentTypeConfirm:
                processDelivery(*parser, false);
                break;
            case ContentTypeSnka:
                onSupernodeKeepAliveAnswer(true);
                break;
            case ContentTypeSnal:
                TLOG_INFO("[SVR]->PP Contact list has changed");
                if (auto sink = events()) sink->onServerContactListChanged();
                break;
            case ContentTypeClka:
                onReverseKeepAlive();
                break;
            default:
                break;
        }
    } while (parser->nextPacket());
}

void Server::receiveText(ServerInput& input) {
    input.setContactAddress(getReplyAddress(input));
    confirmDelivery(input);
    processDelivery(*input.parser(), true);
}

bool Server::isResent(ServerInput& input) {
    const std::shared_ptr<ProtocolParser>& parser = input.parser();
    const std::string confirmationId = parser->confirmationId();
    return !confirmationId.empty() && isHandedOnAlready(parser->connectionId(), confirmationId);
}

void Server::handToRead(ServerRead& read, ServerInput& input) {
    read.resetTimeout();
    // A copy: the input's parser goes on to the datagram's next packet.
    read.reportComplete(std::shared_ptr<ProtocolParser>(input.parser()->copyProtocolParser()));
}

void Server::processIncoming(ServerInput& input) {
    const std::shared_ptr<ProtocolParser>& parser = input.parser();
    std::string connectionId = parser->connectionId();
    if (connectionId.empty()) return;
    // A resent request was confirmed again above; it is handed on once.
    if (isResent(input)) return;
    if (auto read = findRead(connectionId)) {
        // The reply to one of the client's own requests.
        handToRead(*read, input);
        return;
    }
    auto sink = events();
    if (!sink) return;
    std::shared_ptr<ConnectionUdp> connection;
    const auto& contact = input.contactAddress();
    if (contact && contact->isValidClientAddress()) {
        std::vector<std::shared_ptr<NetworkAddress>> addresses{contact};
        const NetworkAddress* sender = input.senderAddress();
        std::shared_ptr<NetworkAddress> relay;
        {
            std::lock_guard lock(engineSync_);
            relay = addrRl_;
        }
        if (sender && sender->isValidClientAddress() && !(relay && *sender == *relay) && !(*sender == *contact))
            addresses.push_back(std::make_shared<NetworkAddress>(*sender));
        connection = std::make_shared<ConnectionUdp>();
        connection->attach(addresses, connectionId);
        connection->createConfirmationId();
    }
    sink->onIncomingConnection(connection, parser);
}

void Server::processData(ServerInput& input) {
    auto sink = events();
    if (!sink || isCancelled()) return;
    const std::shared_ptr<ProtocolParser>& parser = input.parser();
    sink->onIncomingAudio(parser->messageId(), parser->packetId(), input.getBodyCopy().value_or(std::vector<uint8_t>()));
}

}  // namespace tovik
