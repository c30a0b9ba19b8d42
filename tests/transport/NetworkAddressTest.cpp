/*
 * Checks how NetworkAddress reads a text of transport, host, port and rank, prints it back,
 * compares, hashes and sorts it, and how AddressRank reads and names ranks. A table of texts feeds
 * one parameterized test, which also parses its own printed form again. Parts missing from a text
 * fall back to UDP, port 0 and rank 0. The other tests cover the constructors, validity, equality
 * and the order of address lists.
 */
#include "transport/AddressRank.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tovik {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of NetworkAddress and not in the unnamed one below.
void PrintTo(const NetworkAddress& address, std::ostream* out) { *out << address.toString(); }

namespace {

// The expected fields hold for a failed parse too: the empty text must leave an empty host, port 0
// and rank 0.
struct ParseCase {
    const char* text;
    bool parsed;
    bool tcp;
    const char* host;
    int port;
    int rank;
    const char* printed;  // the long form
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class AddressParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AddressParseTest, ParsesAndPrints) {
    const ParseCase& c = GetParam();
    NetworkAddress address;
    // A leftover rank that the parse has to overwrite: texts without a rank, and even the empty
    // one, must end with rank 0.
    address.setRank(99);
    EXPECT_EQ(address.fromString(c.text), c.parsed);
    EXPECT_EQ(address.tcp(), c.tcp);
    EXPECT_EQ(address.host(), c.host);
    EXPECT_EQ(address.port(), c.port);
    EXPECT_EQ(address.rank(), c.rank);
    EXPECT_FALSE(address.tls());
    EXPECT_EQ(address.toString(), c.printed);
    // An address with an empty host prints as an empty text, which could not be parsed back, so
    // the round trip is left to valid hosts.
    if (address.isValidHost()) {
        NetworkAddress again(address.toString());
        EXPECT_EQ(again, address);
        EXPECT_EQ(again.rank(), address.rank());
    }
}

// A bad port does not fail the parse: 70000 and abc both become port 0, and port 0 is left out in
// print. A lone ":80" is taken as a host, printed in brackets because of its colon, while "TCP
// :80" has an empty host and port 80. The case of the host is kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressParseTest,
    ::testing::Values(ParseCase{"TCP 192.0.2.9:443 30", true, true, "192.0.2.9", 443, 30, "TCP 192.0.2.9:443 30"},
                      ParseCase{"UDP 192.0.2.7:5000 40", true, false, "192.0.2.7", 5000, 40, "UDP 192.0.2.7:5000 40"},
                      ParseCase{"192.0.2.7:5000", true, false, "192.0.2.7", 5000, 0, "UDP 192.0.2.7:5000 0"},
                      ParseCase{"UDP 192.0.2.7:70000", true, false, "192.0.2.7", 0, 0, "UDP 192.0.2.7 0"},
                      ParseCase{"192.0.2.7:abc", true, false, "192.0.2.7", 0, 0, "UDP 192.0.2.7 0"},
                      ParseCase{"tls://192.0.2.7:443", true, false, "192.0.2.7", 443, 0, "UDP 192.0.2.7:443 0"},
                      ParseCase{"192.0.2.7 20", true, false, "192.0.2.7", 0, 20, "UDP 192.0.2.7 20"},
                      ParseCase{"TCP Host.Example:80 10", true, true, "Host.Example", 80, 10, "TCP Host.Example:80 10"},
                      ParseCase{":80", true, false, ":80", 0, 0, "UDP [:80] 0"},
                      ParseCase{"TCP :80", true, true, "", 80, 0, ""},
                      ParseCase{"[2001:db8::1]:443 40", true, false, "2001:db8::1", 443, 40,
                                "UDP [2001:db8::1]:443 40"},
                      ParseCase{"TCP [::1]", true, true, "::1", 0, 0, "TCP [::1] 0"},
                      ParseCase{"UDP [::]:5000 15", true, false, "::", 5000, 15, "UDP [::]:5000 15"},
                      ParseCase{"", false, false, "", 0, 0, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NetworkAddressTest, ShortFormAndConstructors) {
    NetworkAddress address("UDP 192.0.2.7:5000 40");
    // The short form drops transport and rank but keeps the brackets, without which the port of an
    // IPv6 address could not be told from its last group.
    EXPECT_EQ(address.toString(true), "192.0.2.7:5000");
    EXPECT_EQ(NetworkAddress("[2001:db8::1]:443").toString(true), "[2001:db8::1]:443");
    EXPECT_EQ(address.description(), "UDP 192.0.2.7:5000 40");

    NetworkAddress withDefault = NetworkAddress::withDefaultPort("192.0.2.7", 443);
    // The same bare host would parse as UDP; withDefaultPort makes it TCP.
    EXPECT_TRUE(withDefault.tcp());
    EXPECT_EQ(withDefault.port(), 443);
    // Here the port in the text wins over the default, whereas the constructor with a port, in the
    // next check, overrides the text.
    EXPECT_EQ(NetworkAddress::withDefaultPort("192.0.2.7:80", 443).port(), 80);
    EXPECT_EQ(NetworkAddress("192.0.2.7:80", 9000, false).port(), 9000);

    // The flag forces TCP only when there is a text to parse; an empty text leaves the address as
    // it was. With a text it even overrides a written UDP.
    NetworkAddress empty("", true);
    EXPECT_FALSE(empty.tcp());
    EXPECT_EQ(empty.host(), "");
    EXPECT_EQ(NetworkAddress("UDP 192.0.2.7:1", true).tcp(), true);

    NetworkAddress secured(address, true, std::string("realm"));
    EXPECT_TRUE(secured.tls());
    EXPECT_EQ(secured.tlsRealm(), "realm");
    // The source is a UDP address, so the copy's transport comes from the flag.
    EXPECT_TRUE(NetworkAddress(address, true).tcp());
    // Clearing drops the TLS flag but keeps the realm, so a cleared address still carries its old
    // realm.
    secured.clear();
    EXPECT_EQ(secured.tlsRealm(), "realm");
    EXPECT_FALSE(secured.tls());
}

TEST(NetworkAddressTest, EqualityAndHashIgnoreHostCaseRankAndRealm) {
    NetworkAddress lower("UDP host.example:5000 10");
    NetworkAddress upper("UDP HOST.Example:5000 40");
    upper.setTlsRealm(std::string("x"));
    EXPECT_EQ(lower, upper);
    // Equal addresses must hash alike, or the set below would hold both.
    EXPECT_EQ(lower.hash(), upper.hash());
    EXPECT_TRUE(lower.isSameHost(&upper));
    EXPECT_FALSE(lower.isSameHost(nullptr));
    std::unordered_set<NetworkAddress> set{lower, upper};
    EXPECT_EQ(set.size(), 1u);

    // Unlike the realm, the TLS flag counts for equality, as do the transport and the port.
    NetworkAddress secured(lower, true, std::nullopt);
    EXPECT_FALSE(secured == lower);
    EXPECT_FALSE(NetworkAddress("TCP host.example:5000") == lower);
    EXPECT_FALSE(NetworkAddress("UDP host.example:5001") == lower);
}

TEST(NetworkAddressTest, ValidClientAddresses) {
    EXPECT_TRUE(NetworkAddress("192.0.2.7:5000").isValidClientAddress());
    // The wildcard addresses of IPv4 and IPv6 name no reachable host, and an address without a
    // port has port 0; none of them can serve as a client address.
    EXPECT_FALSE(NetworkAddress("0.0.0.0:5000").isValidClientAddress());
    EXPECT_FALSE(NetworkAddress("[::]:5000").isValidClientAddress());
    EXPECT_FALSE(NetworkAddress("192.0.2.7").isValidClientAddress());
    EXPECT_FALSE(NetworkAddress().isValidHost());
    NetworkAddress address;
    address.setPort(65536);
    EXPECT_FALSE(address.isValidPort());
    address.setPort(65535);
    EXPECT_TRUE(address.isValidPort());
}

TEST(NetworkAddressTest, SortOrderOfAddressLists) {
    auto make = [](const char* text, bool tls = false) {
        auto address = std::make_shared<NetworkAddress>(text);
        address->setTls(tls);
        return address;
    };
    Queue<NetworkAddress::Pointer> list;
    for (auto address : {make("UDP a:1"), make("TCP b:1"), make("TCP b:2", true), make("TCP a:5"), make("TCP a:9")})
        list.add(address);
    list.sort(NetworkAddress::getCompareBlock());
    std::vector<std::string> order;
    for (const auto& address : list.queue()) order.push_back(address->toString(true) + (address->tls() ? " tls" : ""));
    // The TLS address comes first although it was added third, the UDP one comes last, and of two
    // ports on one host the higher goes first.
    EXPECT_EQ(order, (std::vector<std::string>{"b:2 tls", "a:9", "a:5", "b:1", "a:1"}));

    auto compare = NetworkAddress::getCompareBlock();
    EXPECT_EQ(compare(nullptr, make("UDP a:1")), -1);  // nil is an empty UDP address
    // The comparison ignores the case of the host, in line with equality.
    EXPECT_EQ(compare(make("UDP A:1"), make("UDP a:1")), 0);
}

TEST(NetworkAddressTest, LocationsEqual) {
    auto x = std::make_shared<NetworkAddress>("UDP x:1");
    auto y = std::make_shared<NetworkAddress>("UDP y:1");
    Queue<NetworkAddress::Pointer> empty, xy, yx, xyCopy;
    xy.add(x);
    xy.add(y);
    yx.add(y);
    yx.add(x);
    xyCopy.add(std::make_shared<NetworkAddress>(*x));
    // Another case and another rank, yet the same location. The order of the list does count, as
    // the swapped list shows, and no list equals an empty one.
    xyCopy.add(std::make_shared<NetworkAddress>("UDP Y:1 30"));
    EXPECT_TRUE(NetworkAddress::locationsEqual(nullptr, &empty));
    EXPECT_TRUE(NetworkAddress::locationsEqual(&xy, &xyCopy));
    EXPECT_FALSE(NetworkAddress::locationsEqual(&xy, &yx));
    EXPECT_FALSE(NetworkAddress::locationsEqual(&xy, nullptr));
}

TEST(NetworkAddressTest, RanksCompareAndName) {
    NetworkAddress relay("UDP r:1 30"), public_("UDP p:1 40");
    EXPECT_EQ(relay.compareTo(&public_), -1);
    EXPECT_EQ(public_.compareTo(&relay), 1);
    // A missing address compares as equal, so the result 0 does not prove equal ranks.
    EXPECT_EQ(relay.compareTo(nullptr), 0);
    // Leading digits are read and the rest is ignored; no digits give 0, and a value too large
    // stops at the greatest 32-bit number instead of wrapping.
    EXPECT_EQ(AddressRank::fromString("15 and more"), 15);
    EXPECT_EQ(AddressRank::fromString(""), 0);
    EXPECT_EQ(AddressRank::fromString("99999999999"), 2147483647);
    EXPECT_EQ(AddressRank::rankToString(AddressRank::FullCone), "FullCone");
    EXPECT_EQ(AddressRank::rankToString(11), "???");
}

}  // namespace
}  // namespace tovik
