/*
 * Holds the ids and the time-out of a connection behind one mutex, handing out copies. Each call
 * locks by itself: a thread reading between two setters can see a new connection id beside the old
 * confirmation id, so set both before sharing the connection if they must match.
 */
#include "transport/TovikConnection.h"

#include "transport/NetworkResult.h"

namespace tovik {

int TovikConnection::connectAddresses(const Addresses*) { return NetworkResult::NR_Error; }

std::optional<std::string> TovikConnection::connectionId() const {
    std::lock_guard lock(fieldsMutex_);
    return connectionId_;
}

void TovikConnection::setConnectionId(std::optional<std::string> connectionId) {
    std::lock_guard lock(fieldsMutex_);
    connectionId_ = std::move(connectionId);
}

std::optional<std::string> TovikConnection::confirmationId() const {
    std::lock_guard lock(fieldsMutex_);
    return confirmationId_;
}

void TovikConnection::setConfirmationId(std::optional<std::string> confirmationId) {
    std::lock_guard lock(fieldsMutex_);
    confirmationId_ = std::move(confirmationId);
}

double TovikConnection::timeout() const {
    std::lock_guard lock(fieldsMutex_);
    return timeout_;
}

void TovikConnection::setTimeout(double seconds) {
    std::lock_guard lock(fieldsMutex_);
    timeout_ = seconds;
}

}  // namespace tovik
