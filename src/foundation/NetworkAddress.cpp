#include "foundation/NetworkAddress.h"

#include "foundation/LeadingInteger.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace tovik {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

// Host names compare without regard to ASCII case (RFC 4343); -1, 0 or 1.
int compareHosts(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const NetworkAddress& orEmpty(const NetworkAddress* address) {
    static const NetworkAddress empty;
    return address != nullptr ? *address : empty;
}

}  // namespace

NetworkAddress::NetworkAddress(const NetworkAddress& other, bool tcp) : NetworkAddress(other) { tcp_ = tcp; }

NetworkAddress::NetworkAddress(const NetworkAddress& other, bool tls, std::optional<std::string> tlsRealm)
    : NetworkAddress(other) {
    tls_ = tls;
    tlsRealm_ = std::move(tlsRealm);
}

NetworkAddress::NetworkAddress(std::string_view text) { fromString(text); }

NetworkAddress::NetworkAddress(std::string_view text, bool tcp) { fromString(text, tcp); }

NetworkAddress::NetworkAddress(std::string_view text, int port, bool tcp) {
    fromString(text, tcp);
    setPort(port);
}

NetworkAddress NetworkAddress::withDefaultPort(std::string_view text, int defaultPort) {
    NetworkAddress address;
    address.fromString(text, true);
    if (address.port_ == 0) address.setPort(defaultPort);
    return address;
}

size_t NetworkAddress::hash() const {
    return std::hash<std::string>()(fmt::format("{}:{} {}", lowered(host_), port_, tcp_ ? "TCP" : "UDP"));
}

bool NetworkAddress::operator==(const NetworkAddress& other) const {
    return port_ == other.port_ && tcp_ == other.tcp_ && tls_ == other.tls_ && compareHosts(host_, other.host_) == 0;
}

void NetworkAddress::clear() {
    host_.clear();
    port_ = 0;
    tcp_ = false;
    rank_ = 0;
    tls_ = false;
}

bool NetworkAddress::isValidClientAddress() const {
    return !host_.empty() && port_ > 0 && host_ != "0.0.0.0" && host_ != "::";
}

bool NetworkAddress::isSameHost(const NetworkAddress* other) const {
    return other != nullptr && compareHosts(host_, other->host_) == 0;
}

void NetworkAddress::setPort(int port) { port_ = port >= 1 && port <= 65535 ? port : 0; }

std::string NetworkAddress::toString(bool shortForm) const {
    if (host_.empty()) return std::string();
    bool bracketed = host_.find(':') != std::string::npos;
    return fmt::format("{}{}{}{}{}{}", shortForm ? "" : (tcp_ ? "TCP " : "UDP "), bracketed ? "[" : "", host_,
                       bracketed ? "]" : "", port_ > 0 ? fmt::format(":{}", port_) : std::string(),
                       shortForm ? std::string() : fmt::format(" {}", rank_));
}

bool NetworkAddress::fromString(std::string_view text) {
    clear();
    if (text.empty()) return false;
    size_t s = 0;
    if (text.substr(0, 4) == "TCP ") {
        tcp_ = true;
        s = 4;
    } else if (text.substr(0, 4) == "UDP ") {
        s = 4;
    }
    if (size_t scheme = text.find("://", s); scheme != std::string_view::npos) s = scheme + 3;

    // A bracketed host holds colons of its own; the separator is the colon behind it.
    size_t hostStart = s, hostEnd = std::string_view::npos, searchFrom = s;
    if (s < text.size() && text[s] == '[') {
        if (size_t close = text.find(']', s); close != std::string_view::npos) {
            hostStart = s + 1;
            hostEnd = close;
            searchFrom = close + 1;
        }
    }
    size_t c = text.find(':', searchFrom);
    if (hostEnd != std::string_view::npos && c != searchFrom) c = std::string_view::npos;
    size_t e = text.size();
    size_t b = text.find(' ', c == std::string_view::npos ? searchFrom : std::max(c, searchFrom));
    if (b != std::string_view::npos) {
        rank_ = leadingInteger(text.substr(b + 1)).value_or(0);
        e = b;
    }
    if (c == std::string_view::npos || c == 0) {
        host_ = std::string(text.substr(hostStart, std::min(hostEnd, e) - hostStart));
    } else {
        setPort(leadingInteger(text.substr(c + 1, e - c - 1)).value_or(0));
        host_ = std::string(text.substr(hostStart, std::min(hostEnd, c) - hostStart));
    }
    return true;
}

bool NetworkAddress::fromString(std::string_view text, bool tcp) {
    if (!fromString(text)) return false;
    tcp_ = tcp;
    return true;
}

int NetworkAddress::compareTo(const NetworkAddress* other) const {
    if (other == nullptr || other->rank_ == rank_) return 0;
    return rank_ < other->rank_ ? -1 : 1;
}

int NetworkAddress::compare(const NetworkAddress* a, const NetworkAddress* b) {
    const NetworkAddress& x = orEmpty(a);
    const NetworkAddress& y = orEmpty(b);
    if (x.tcp_ != y.tcp_) return x.tcp_ ? -1 : 1;
    if (x.tls_ != y.tls_) return x.tls_ ? -1 : 1;
    if (int hosts = compareHosts(x.host_, y.host_); hosts != 0) return hosts;
    if (x.port_ != y.port_) return x.port_ > y.port_ ? -1 : 1;
    return 0;
}

Comparator<NetworkAddress::Pointer> NetworkAddress::getCompareBlock() {
    return [](const Pointer& a, const Pointer& b) { return compare(a.get(), b.get()); };
}

bool NetworkAddress::locationsEqual(const Queue<Pointer>* locations, const Queue<Pointer>* otherLocations) {
    std::vector<Pointer> first = locations != nullptr ? locations->queue() : std::vector<Pointer>();
    std::vector<Pointer> second = otherLocations != nullptr ? otherLocations->queue() : std::vector<Pointer>();
    if (first.size() != second.size()) return false;
    for (size_t i = 0; i < first.size(); ++i)
        if (!ElementTraits<Pointer>::equal(first[i], second[i])) return false;
    return true;
}

}  // namespace tovik
