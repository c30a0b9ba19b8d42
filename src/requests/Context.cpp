#include "requests/Context.h"

#include "wire/ProtocolParser.h"
#include "foundation/NetworkAddress.h"
#include "transport/TovikConnection.h"

#include <fmt/format.h>

namespace tovik {

Context::Context(std::shared_ptr<NetworkAddress> address) : address_(std::move(address)) {}

std::shared_ptr<NetworkAddress> Context::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

void Context::setAddress(std::shared_ptr<NetworkAddress> address) {
    std::lock_guard lock(mutex_);
    address_ = std::move(address);
}

std::shared_ptr<TovikConnection> Context::conn() const {
    std::lock_guard lock(mutex_);
    return conn_;
}

void Context::setConn(std::shared_ptr<TovikConnection> conn) {
    std::lock_guard lock(mutex_);
    conn_ = std::move(conn);
}

std::shared_ptr<ProtocolParser> Context::parser() const {
    std::lock_guard lock(mutex_);
    return parser_;
}

void Context::setParser(std::shared_ptr<ProtocolParser> parser) {
    std::lock_guard lock(mutex_);
    parser_ = std::move(parser);
}

void Context::stop() {
    std::shared_ptr<TovikConnection> conn;
    {
        std::lock_guard lock(mutex_);
        if (!conn_) return;
        conn = std::move(conn_);
        conn_ = nullptr;
        parser_ = nullptr;
    }
    // Outside the lock: a disconnect may wait for the connection's own work.
    conn->disconnect();
}

std::string Context::toString() const {
    const auto address = this->address();
    const auto parser = this->parser();
    const std::string response =
        parser ? fmt::format("{} bytes", parser->contentLength()) : std::string("No response");
    return fmt::format("Context {}, sent: {}, sending: {}, reading: {}, response: {}",
                       address ? address->toString() : std::string("(null)"), requestSent() ? 1 : 0,
                       sending() ? 1 : 0, reading() ? 1 : 0, response);
}

}  // namespace tovik
