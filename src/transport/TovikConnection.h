#pragma once

#include "foundation/Queue.h"
#include "foundation/NetworkAddress.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ProtocolParser;

// The connection one protocol request uses to reach one destination: connect,
// send one packet, read the reply into a parser, tell whether sending and reading
// finished or failed, close. The ids and the time-out are each read and written
// whole from any thread.
class TovikConnection {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;

    virtual ~TovikConnection() = default;

    virtual bool isTcp() const = 0;
    // One address, or none for the current supernode through the pipe.
    virtual int connect(const std::shared_ptr<NetworkAddress>& address) = 0;
    // Several addresses; connections that cannot take several answer NR_Error.
    virtual int connectAddresses(const Addresses* addresses);
    virtual void detach() = 0;
    virtual void disconnect() = 0;
    virtual std::optional<std::string> createConfirmationId() = 0;
    virtual int send(const std::vector<uint8_t>& data, bool confirmDelivery) = 0;
    virtual int readWithParser(ProtocolParser* parser) = 0;
    virtual bool isOpened() const = 0;
    virtual bool isReadFinished() const = 0;
    virtual bool isSendFinished() const = 0;
    virtual bool isReadFailed() const = 0;
    virtual bool isSendFailed() const = 0;

    std::optional<std::string> connectionId() const;
    void setConnectionId(std::optional<std::string> connectionId);
    std::optional<std::string> confirmationId() const;
    void setConfirmationId(std::optional<std::string> confirmationId);
    double timeout() const;
    void setTimeout(double seconds);

private:
    mutable std::mutex fieldsMutex_;
    std::optional<std::string> connectionId_;
    std::optional<std::string> confirmationId_;
    double timeout_ = 0;
};

}  // namespace tovik
