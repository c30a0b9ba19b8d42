#pragma once

#include "transport/ConnectionBase.h"
#include "transport/Subscription.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// A logical connection carried by the transport engine: its packets go out over
// the engine's UDP socket (or the pipe with a routing line) and are resent until
// confirmed; replies for its connection id are queued here until read. Without
// addresses it talks to the current supernode through the pipe.
//
// Made as a shared object (the engine holds it while a send or read of it is
// pending). The request's thread calls the operations; the engine's callbacks come
// on the transport thread; both under the connection's recursive lock, which is
// taken before any lock of the engine.
class ConnectionUdp : public ConnectionBase,
                      public Subscription,
                      public std::enable_shared_from_this<ConnectionUdp> {
public:
    ~ConnectionUdp() override;

    std::string toString() const;
    std::string description() const { return toString(); }

    bool isTcp() const override { return false; }
    int connect(const std::shared_ptr<NetworkAddress>& address) override;
    int connectAddresses(const Addresses* addresses) override;
    // Answers an incoming request: opens on the addresses under its connection id;
    // without addresses it talks to the current supernode through the pipe.
    void attach(const std::vector<std::shared_ptr<NetworkAddress>>& addresses, const std::string& connectionId);
    void detach() override;
    void disconnect() override;
    std::optional<std::string> createConfirmationId() override;
    int send(const std::vector<uint8_t>& data, bool confirmDelivery) override;
    // Hands the next queued reply to the parser as parsed, or registers a read with
    // the engine (NR_InProgress).
    int readWithParser(ProtocolParser* parser) override;
    bool isOpened() const override;
    // Open to the current supernode through the pipe.
    bool isViaPipe() const;
    // A reply is queued.
    bool isReadFinished() const override;

    // Subscription (transport thread).
    void onSendComplete() override;
    void onTcpSendComplete() override;
    void onSendError(int result) override;
    void onReadComplete(const std::shared_ptr<ProtocolParser>& packet) override;
    void onReadError(int result) override;

    const std::optional<std::vector<std::shared_ptr<NetworkAddress>>>& addresses() const { return addresses_; }

private:
    int open(std::optional<std::vector<std::shared_ptr<NetworkAddress>>> addresses);
    void reset();
    // The next queued reply, or a read registered with the engine (NR_InProgress).
    int read(std::shared_ptr<ProtocolParser>& packet);
    int takeQueued(std::shared_ptr<ProtocolParser>& packet);

    bool flagOpened_ = false;
    bool flagReceived_ = false;  // a packet came since it opened
    std::optional<std::vector<std::shared_ptr<NetworkAddress>>> addresses_;
    std::deque<std::shared_ptr<ProtocolParser>> bufferRead_;
};

}  // namespace tovik
