#pragma once

#include "transport/ConnectionBase.h"
#include "transport/QAsyncSocket.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// A connection of its own over one TCP socket (TLS when the address says so), for
// requests to a supernode other than the current one. connect() and
// readWithParser() block the request's thread; the connection's lock is held only
// around its state, never during the blocking connect or reads. Bytes read beyond
// the end of one packet are kept for the next read. Made as a shared object.
class ConnectionTcp : public ConnectionBase,
                      public QAsyncSocketDelegate,
                      public std::enable_shared_from_this<ConnectionTcp> {
public:
    static constexpr size_t kBufferSize = 2048;
    // A read asks for what the parser still misses, up to this much: a large reply
    // (a picture) then takes a few reads rather than one per 2 KB.
    static constexpr size_t kLargestRead = 256 * 1024;

    ~ConnectionTcp() override;

    std::string toString() const;
    // The socket, no longer this connection's: closing the connection leaves it open.
    // Bytes read past the last packet go back to the socket for its next reader.
    std::shared_ptr<QAsyncSocket> detachSocket();

    bool isTcp() const override { return true; }
    // Connects within the connection's time-out.
    int connect(const std::shared_ptr<NetworkAddress>& address) override;
    void detach() override {}
    void disconnect() override;
    std::optional<std::string> createConfirmationId() override { return std::nullopt; }
    int send(const std::vector<uint8_t>& data, bool confirmDelivery) override;
    // Reads until one packet is complete in the parser, it fails or the time-out
    // passes: NR_Success also for a packet left unfinished by the time-out (read
    // again), NR_NetworkError when nothing came, the parser failed or the socket
    // closed before the packet was whole.
    int readWithParser(ProtocolParser* parser) override;
    bool isOpened() const override;

    bool isVoIP() const { return isVoIP_; }
    void setIsVoIP(bool isVoIP) { isVoIP_ = isVoIP; }
    std::shared_ptr<QAsyncSocket> socket() const;

private:
    bool isVoIP_ = false;
    std::shared_ptr<NetworkAddress> address_;
    std::shared_ptr<QAsyncSocket> socket_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> pending_;
    // What a read receives into, kLargestRead bytes made once and kept: a large reply
    // takes several reads, and a buffer made for each would be zeroed, and its pages
    // mapped, every time. Only the one read running at a time (flagWorking_) uses it.
    std::unique_ptr<uint8_t[]> readChunk_;
};

}  // namespace tovik
