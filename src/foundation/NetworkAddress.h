#pragma once

#include "foundation/ContainerElement.h"
#include "foundation/Queue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// A server or peer location: host, port, UDP or TCP, optional TLS with the
// certificate subject the peer must present, and a rank (AddressRank).
//
// Text form (long): "TCP " or "UDP ", the host, ":port" when there is a port, a
// blank and the rank: "UDP 192.0.2.7:5000 40". Short form: "192.0.2.7:5000". A
// host that holds ':' (an IPv6 literal) is printed in brackets, "[2001:db8::1]:443",
// and parsed back from them; other hosts print exactly as stored.
//
// Equality (and the hash) take host (without regard to ASCII case, as host names
// compare), port, tcp and tls; rank and TLS realm are not compared. An address is
// changed only by its maker before it is handed on; there are no locks.
class NetworkAddress {
public:
    using Pointer = std::shared_ptr<NetworkAddress>;

    NetworkAddress() = default;
    NetworkAddress(const NetworkAddress& other) = default;
    NetworkAddress& operator=(const NetworkAddress& other) = default;
    NetworkAddress(const NetworkAddress& other, bool tcp);
    NetworkAddress(const NetworkAddress& other, bool tls, std::optional<std::string> tlsRealm);
    explicit NetworkAddress(std::string_view text);
    NetworkAddress(std::string_view text, bool tcp);
    // Parsed with TCP forced on and the given port replacing any parsed one.
    NetworkAddress(std::string_view text, int port, bool tcp);
    // Parsed with TCP forced on; the default port when the text gave none.
    static NetworkAddress withDefaultPort(std::string_view text, int defaultPort);

    size_t hash() const;
    bool operator==(const NetworkAddress& other) const;

    // host := "", port := 0, UDP, rank 0, no TLS; the TLS realm stays.
    void clear();
    bool isValidHost() const { return !host_.empty(); }
    // A host that is neither "0.0.0.0" nor "::", and a port.
    bool isValidClientAddress() const;
    bool isValidPort() const { return port_ >= 1 && port_ <= 65535; }
    bool isSameHost(const NetworkAddress* other) const;

    std::string toString(bool shortForm) const;
    std::string toString() const { return toString(false); }
    std::string description() const { return toString(); }

    // Parses a text form (see the class comment; a "scheme://" prefix is skipped
    // and changes nothing). Answers NO, the address cleared, for an empty text.
    bool fromString(std::string_view text);
    // The same, with tcp then set to the flag.
    bool fromString(std::string_view text, bool tcp);

    // By rank, ascending: -1, 0 or 1; 0 for nil.
    int compareTo(const NetworkAddress* other) const;
    // The order of address lists: TCP first, then TLS first, then hosts ascending
    // without regard to case, then ports descending. Nil counts as an empty UDP address.
    static Comparator<Pointer> getCompareBlock();
    static int compare(const NetworkAddress* a, const NetworkAddress* b);
    // Same size and pairwise equal in list order; nil counts as an empty list.
    static bool locationsEqual(const Queue<Pointer>* locations, const Queue<Pointer>* otherLocations);

    // Stores ports 1 to 65535, else 0.
    void setPort(int port);
    int port() const { return port_; }
    bool tcp() const { return tcp_; }
    void setTcp(bool tcp) { tcp_ = tcp; }
    bool tls() const { return tls_; }
    void setTls(bool tls) { tls_ = tls; }
    int rank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    const std::string& host() const { return host_; }
    void setHost(std::string host) { host_ = std::move(host); }
    const std::optional<std::string>& tlsRealm() const { return tlsRealm_; }
    void setTlsRealm(std::optional<std::string> tlsRealm) { tlsRealm_ = std::move(tlsRealm); }

private:
    bool tcp_ = false;
    bool tls_ = false;
    int port_ = 0;
    int rank_ = 0;
    std::string host_;
    std::optional<std::string> tlsRealm_;
};

}  // namespace tovik

template <>
struct std::hash<tovik::NetworkAddress> {
    size_t operator()(const tovik::NetworkAddress& address) const { return address.hash(); }
};
