// The supernode's word through a TLS pipe, against the transport's TLS engine and
// testnet's TLS supernode: the pipe vouches for what comes through it, signed or not.
#include "hub/HubNetworkTest.h"

#include "contacts/User.h"

namespace tovik {
namespace {

using test::eventually;

class TlsPipeStatusTest : public test::HubNetworkTest {};

TEST_F(TlsPipeStatusTest, TheSupernodesUpdateThroughTheTlsPipeNeedsNoSignature) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(Server::get()->isTLS());
    const auto bob = hub_->getContactList()->getUser("bob");
    ASSERT_TRUE(bob);
    const auto forger = std::make_shared<RsaKeyPairImpl>(1024);
    struct Case {
        const char* what;
        const RsaKeyPairImpl* signer;
        const char* status;
        int expected;
    };
    for (const auto& c : {Case{"unsigned", nullptr, "online", 1}, Case{"signed with another key", forger.get(), "away", 3}}) {
        SCOPED_TRACE(c.what);
        const std::string cid = std::string("tls-") + c.status;
        const test::json body = {{"command", "status_update"}, {"username", "bob"}, {"status", c.status}};
        ASSERT_TRUE(supernode_->sendToPipeOf(
            "ann", testnet::SubscribeAnswerer::signedPacket(c.signer, answerer_->username(), cid, "", body.dump())));
        ASSERT_TRUE(eventually([&] { return hub_->lastStatusUpdateCid() == cid; }));
        EXPECT_TRUE(eventually([&] { return bob->status() == c.expected; }));
    }
}

}  // namespace
}  // namespace tovik
