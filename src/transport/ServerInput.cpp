/*
 * Puts pipe packets and datagrams behind one interface, putting off the parse of a datagram until
 * parser() is first reached, directly or through getBodyCopy or isFailed.
 */
#include "transport/ServerInput.h"

#include "wire/ProtocolParser.h"

namespace tovik {

ServerInput::ServerInput(std::shared_ptr<ProtocolParser> parser) : pipe_(true), parser_(std::move(parser)) {
    if (parser_) parser_->setViaTcpPipe(true);
}

ServerInput::ServerInput(std::shared_ptr<SocketDataBuffer> buffer) : pipe_(false), buffer_(std::move(buffer)) {}

const std::shared_ptr<ProtocolParser>& ServerInput::parser() {
    if (!pipe_) {
        std::call_once(parsed_, [this] {
            parser_ = std::make_shared<ProtocolParser>();
            parser_->setViaTcpPipe(false);
            const auto& data = buffer_->getData();
            if (data) parser_->write(*data, buffer_->offset(), buffer_->length());
            // A datagram that ends in mid-packet counts as failed too, since no later datagram is
            // fed to this parser.
            error_ = parser_->isFailed() || !parser_->isDone();
        });
    }
    return parser_;
}

std::optional<std::vector<uint8_t>> ServerInput::getBodyCopy() {
    const auto& packet = parser();
    return packet ? packet->getBodyCopy() : std::nullopt;
}

bool ServerInput::isFailed() {
    // The parse has to come first, because error_ is still false before it; for a pipe packet it
    // stays false.
    parser();
    return error_;
}

}  // namespace tovik
