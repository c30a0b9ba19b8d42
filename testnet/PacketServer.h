#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
class ProtocolParser;
}

namespace tovik::testnet {

// The certificate a TLS listener presents: a PEM chain (server first) and its PEM key.
struct TlsIdentity {
    std::string certificateChainFile;
    std::string privateKeyFile;
};

// A TCP listener on 127.0.0.1, plain or TLS, that reads text packets one after
// another on each accepted connection and writes back what the handler answers for
// each (no answer: nothing is written). Connections stay open until the peer
// closes them or the server stops. It runs its own I/O thread; the handler runs there.
class PacketServer {
public:
    using Handler = std::function<std::optional<std::vector<uint8_t>>(ProtocolParser& packet)>;
    // The same, told whether the packet came over TLS.
    using SecureAwareHandler = std::function<std::optional<std::vector<uint8_t>>(ProtocolParser& packet, bool tls)>;

    explicit PacketServer(Handler handler);
    explicit PacketServer(SecureAwareHandler handler);
    ~PacketServer();

    // Binds a port the system chooses and starts, over TLS when an identity is
    // given; false on failure (also when the identity's files cannot be used).
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt);
    // With an identity and plainToo, one port takes both: a connection whose first
    // byte opens a TLS handshake record is TLS, any other plain.
    bool start(const std::optional<TlsIdentity>& tls, bool plainToo);
    // While set, TLS connections are closed instead of handshaking.
    void setRefuseTls(bool refuse);
    // While set, every connection is closed as soon as it is accepted, and those
    // open when it is set are closed at once: to a client the server is gone.
    void setDead(bool dead);
    void stop();
    int port() const;
    // "TCP 127.0.0.1:<port>" (the client marks the address as TLS itself).
    std::string address() const;
    // Packets read so far, on every connection.
    int64_t packets() const;

    PacketServer(const PacketServer&) = delete;
    PacketServer& operator=(const PacketServer&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovik::testnet
