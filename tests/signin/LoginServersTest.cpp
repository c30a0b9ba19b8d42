#include "signin/LoginServers.h"

#include "foundation/RsaKeysImpl.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

std::shared_ptr<NetworkAddress> tcp(const std::string& text, bool tls = false) {
    auto address = std::make_shared<NetworkAddress>(text, true);
    address->setTls(tls);
    return address;
}

std::shared_ptr<RsaKeyPublic> someKey() { return std::make_shared<RsaKeyPublicImpl>(); }

std::vector<std::string> hosts(const LoginServers& list) { return list.getJsonList(); }

TEST(LoginServerEntry, SameServerIgnoresHostCaseTlsAndKey) {
    const LoginServerEntry base(tcp("login.example:443"), someKey());
    struct Case {
        std::shared_ptr<NetworkAddress> address;
        bool same;
    };
    const Case cases[] = {
        {tcp("LOGIN.Example:443"), true},
        {tcp("login.example:443", true), true},
        {tcp("login.example:444"), false},
        {std::make_shared<NetworkAddress>("login.example:443", false), false},
        {tcp("other.example:443"), false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        const LoginServerEntry other(c.address, nullptr);
        EXPECT_EQ(base == other, c.same) << (c.address ? c.address->toString() : "null");
        EXPECT_EQ(other == base, c.same);
        if (c.same) {
            EXPECT_EQ(base.hash(), other.hash());
        }
    }
    EXPECT_TRUE(LoginServerEntry(nullptr, nullptr) == LoginServerEntry(nullptr, someKey()));
}

TEST(LoginServers, AnEmptyListHasNoPrimary) {
    LoginServers list;
    EXPECT_EQ(list.getPrimaryEntry(), nullptr);
    EXPECT_EQ(list.getPrimaryAddress(), nullptr);
    EXPECT_TRUE(list.getJsonList().empty());
    EXPECT_EQ(list.getPublicKey(tcp("a.example:443")), nullptr);
}

TEST(LoginServers, AddKeepsTheFirstAndAddWithKeyReplacesInPlace) {
    LoginServers list;
    const auto key = someKey();
    list.add(tcp("a.example:443"));
    list.add(tcp("b.example:443"));
    list.add(tcp("A.EXAMPLE:443", true));
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"a.example:443", "b.example:443"}));
    EXPECT_FALSE(list.getPrimaryAddress()->tls());

    list.add(tcp("A.EXAMPLE:443", true), key);
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"A.EXAMPLE:443", "b.example:443"}));
    EXPECT_TRUE(list.getPrimaryAddress()->tls());
    EXPECT_EQ(list.getPublicKey(tcp("a.example:443")), key);

    list.add(tcp("c.example:443"), key);
    EXPECT_EQ(list.getList().size(), 3u);
    EXPECT_EQ(list.getPublicKey(tcp("c.example:443")), key);
}

TEST(LoginServers, AddPrimaryMovesAServerToTheFrontKeepingItsKey) {
    LoginServers list;
    const auto key = someKey();
    list.add(tcp("a.example:443"));
    list.add(tcp("b.example:443"), key);
    list.add(tcp("c.example:443"));

    const auto promoted = tcp("B.example:443", true);
    list.addPrimary(promoted);
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"B.example:443", "a.example:443", "c.example:443"}));
    EXPECT_EQ(list.getPrimaryAddress(), promoted);
    EXPECT_EQ(list.getPrimaryEntry()->publicKey(), key);

    list.addPrimary(tcp("d.example:443"));
    EXPECT_EQ(hosts(list).front(), "d.example:443");
    EXPECT_EQ(list.getPrimaryEntry()->publicKey(), nullptr);
    EXPECT_EQ(list.getList().size(), 4u);
}

TEST(LoginServers, PublicKeysAreSetAndClearedOnlyForListedServers) {
    LoginServers list;
    const auto key = someKey();
    list.add(tcp("a.example:443"));

    list.setPublicKey(tcp("z.example:443"), key);
    EXPECT_EQ(list.getList().size(), 1u);
    EXPECT_EQ(list.getPublicKey(tcp("z.example:443")), nullptr);

    const auto before = list.getPrimaryEntry();
    list.setPublicKey(tcp("A.example:443", true), key);
    EXPECT_EQ(list.getPublicKey(tcp("a.example:443")), key);
    EXPECT_NE(list.getPrimaryEntry(), before);  // replaced, not changed
    EXPECT_EQ(before->publicKey(), nullptr);
    EXPECT_TRUE(list.getPrimaryAddress()->tls());

    list.setPublicKey(tcp("a.example:443"), nullptr);
    EXPECT_EQ(list.getPublicKey(tcp("a.example:443")), nullptr);
}

TEST(LoginServers, RemoveTakesTheEqualEntryOnly) {
    LoginServers list;
    list.setList({tcp("a.example:443"), tcp("b.example:443")});
    list.remove(tcp("x.example:443"));
    EXPECT_EQ(list.getList().size(), 2u);
    list.remove(tcp("A.example:443", true));
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"b.example:443"}));
}

TEST(LoginServers, SetListCollapsesDuplicatesAtTheirFirstPositionAndSkipsNulls) {
    LoginServers list;
    list.add(tcp("old.example:443"));
    const auto key = someKey();
    const auto later = tcp("A.EXAMPLE:443", true);
    list.setList({tcp("a.example:443"), nullptr, tcp("b.example:443"), later}, key);
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"A.EXAMPLE:443", "b.example:443"}));
    EXPECT_EQ(list.getPrimaryAddress(), later);  // the later duplicate replaces the first in its place
    for (const auto& entry : list.getList()) EXPECT_EQ(entry->publicKey(), key);

    list.setList({tcp("c.example:443")});
    EXPECT_EQ(hosts(list), (std::vector<std::string>{"c.example:443"}));
    EXPECT_EQ(list.getPrimaryEntry()->publicKey(), nullptr);
}

TEST(LoginServers, TheJsonFormHoldsAddressesOnlyAndReadsBackAsKeylessTcpEntries) {
    LoginServers list;
    auto udp = std::make_shared<NetworkAddress>("u.example:5000", false);
    list.add(tcp("a.example:443", true), someKey());
    list.add(udp, someKey());
    list.add(tcp("noport.example"));
    const auto form = list.getJsonList();
    EXPECT_EQ(form, (std::vector<std::string>{"a.example:443", "u.example:5000", "noport.example"}));

    LoginServers::Addresses addresses;
    for (const auto& text : form) addresses.push_back(std::make_shared<NetworkAddress>(text, true));
    LoginServers read;
    read.setList(addresses);
    EXPECT_EQ(read.getJsonList(), form);
    for (const auto& entry : read.getList()) {
        EXPECT_TRUE(entry->address()->tcp());
        EXPECT_EQ(entry->publicKey(), nullptr);
    }
}

TEST(LoginServersConsumer, IsOneListForTheProcess) {
    EXPECT_EQ(LoginServersConsumer::get(), LoginServersConsumer::get());
    LoginServersConsumer::get()->add(tcp("a.example:443"));
    EXPECT_EQ(LoginServersConsumer::get()->getJsonList(), (std::vector<std::string>{"a.example:443"}));
}

}  // namespace
}  // namespace tovik
