#pragma once

#include "foundation/NetworkAddress.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ConnectionUdp;
class ProtocolParser;

// The transport engine's event sink: the client hub. Every operation is optional;
// the defaults do nothing (and answer none or NO). The engine holds the sink weakly.
class ServerEventsDelegate {
public:
    virtual ~ServerEventsDelegate() = default;
    // A text packet with a connection id that no pending read claims; connection is
    // null when the sender gave no usable reply address. Engine thread (status
    // updates: the queue that drains them).
    virtual void onIncomingConnection(const std::shared_ptr<ConnectionUdp>& /*connection*/,
                                      const std::shared_ptr<ProtocolParser>& /*parser*/) {}
    // An audio packet arrived: its ids and a copy of its body. Engine thread.
    virtual void onIncomingAudio(int64_t /*messageId*/, int64_t /*packetId*/, const std::vector<uint8_t>& /*data*/) {}
    // The relay stayed silent past its death time. Engine thread.
    virtual void onRelayUnavailable() {}
    virtual void onReloginRequired() {}
    // The supernode stayed silent, or the current pipe disconnected.
    virtual void onReconnectRequired() {}
    virtual void onStartError() {}
    // A new pipe was installed; on the installer's thread.
    virtual void onServerTcpSocketChanged() {}
    // The reply address for a user or channel name, or none.
    virtual std::shared_ptr<NetworkAddress> getBestConfirmAddress(const std::string& /*name*/, bool /*isChannel*/) {
        return nullptr;
    }
    // The supernode announced a changed contact list.
    virtual void onServerContactListChanged() {}
    // Whether the current network is Wi-Fi, for the keep-alive intervals.
    virtual bool isNetworkTypeWiFi() { return false; }
    // Whether the application runs in the background: a relay's echo then leaves the
    // engine in TCP mode. The UDP queue.
    virtual bool background() const { return false; }
    // The engine caught the exception; text is the line it logged. For the
    // application's crash reporting. Any thread.
    virtual void onException(const std::exception& /*exception*/, const std::string& /*text*/) {}
};

}  // namespace tovik
