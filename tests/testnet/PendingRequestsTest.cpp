// Contact requests as the test network's presence carries them: a request that
// waits for its answer is told to its subject again each time he comes anew (a
// sign-in after a sign-out, a program started again, also before the last one's pipe
// was seen to close: his client keeps none it was told before), also when its
// requester has gone since, and each time its requester names him again, until he
// declines it or the requester withdraws it; a copy of the same request tells
// nothing. A requester who is no client, as a test makes one, waits as one who has
// gone does.
#include "FakePipeClient.h"
#include "testnet/ClientPresence.h"
#include "testnet/ClientRelays.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

#include "kit/clock/Clock.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tovik::testnet {
namespace {

using nlohmann::json;

// frank and yuri each ask zoe to be her contact while all three are signed in; she
// has been told both requests.
class PendingRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1700000000);
        std::string error;
        ASSERT_TRUE(supernode_.start(&error)) << error;
        signer_ = std::make_unique<SubscribeAnswerer>(supernode_);
        relays_ = std::make_unique<ClientRelays>(supernode_);
        presence_ = std::make_unique<ClientPresence>(supernode_, *relays_, *signer_);
        signer_->setSubscribed([this](const std::string& user, bool anew) { presence_->resume(user, anew); });
        for (const char* name : {"frank", "yuri", "zoe"}) signIn(name);
        for (const char* requester : {"frank", "yuri"}) {
            ask(requester, std::string(requester) + "-1");
            ASSERT_TRUE(toldTimes("zoe", requester, 1)) << presence_->pushes().size();
        }
    }
    void TearDown() override {
        if (signer_) signer_->setSubscribed(nullptr);
        clients_.clear();
        presence_.reset();
        relays_.reset();
        signer_.reset();
        supernode_.stop();
    }

public:
    // The cases' steps.
    void send(const std::string& user, const json& body, const std::string& ids = "") {
        std::vector<std::pair<std::string, std::string>> headers{{"ct", "json"}, {"un", user}};
        if (!ids.empty()) headers.insert(headers.end(), {{"cid", ids}, {"rid", ids}});
        clients_.at(user)->pipeSend(Supernode::textPacket(headers, body.dump()));
    }
    // A new pipe of the user's and his first status through it.
    void signIn(const std::string& user) {
        clients_[user] = std::make_unique<FakeClient>(supernode_, user);
        send(user, {{"command", "status_update"}, {"status", "online"}});
    }
    // The requester's add of zoe, as the classic road's partial subscribe sends it.
    void ask(const std::string& requester, const std::string& ids) {
        send(requester, {{"command", "subscribe"}, {"keep_existing", true}, {"awaiting_auth", {"zoe"}}}, ids);
    }
    int told(const std::string& to, const std::string& about) const {
        const auto pushes = presence_->pushes();
        return static_cast<int>(std::count(pushes.begin(), pushes.end(), json{{"to", to}, {"about", about}}));
    }
    // Whether the user came to be told of the other so many times.
    bool toldTimes(const std::string& to, const std::string& about, int times) const {
        return test::eventually([&] { return told(to, about) >= times; }) && told(to, about) == times;
    }
    // frank's command, taken before what comes next on another pipe: his requests
    // come in order on his pipe, and his naming yuri after it, a request told to
    // yuri, has been told.
    void frankSends(const json& body) {
        send("frank", body);
        franksPipeTaken();
    }
    void franksPipeTaken() {
        send("frank", {{"command", "subscribe"}, {"keep_existing", true}, {"awaiting_auth", {"yuri"}}});
        ASSERT_TRUE(toldTimes("yuri", "frank", ++frankToYuri_));
    }
    // frank's program ends without signing out.
    void frankLeaves() {
        clients_.erase("frank");
        ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.hasPipeOf("frank"); }, test::kHangBoundSeconds));
    }
    // zoe signs out and in again.
    void signOutAndIn() {
        send("zoe", {{"command", "unsubscribe"}});
        send("zoe", {{"command", "status_update"}, {"status", "online"}});
    }
    // zoe's program ends without signing out, and a new one signs her in: its own
    // subscription, which finds her session, then her status.
    void startsAgain() {
        clients_.erase("zoe");
        ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.hasPipeOf("zoe"); }, test::kHangBoundSeconds));
        clients_["zoe"] = std::make_unique<FakeClient>(supernode_, "zoe");
        send("zoe", {{"command", "subscribe"}, {"connection_cookie", "c1"}});
        send("zoe", {{"command", "status_update"}, {"status", "online"}});
    }
    // The same, but the new program signs her in before the network has seen the
    // last one's pipe close.
    void startsAgainBeforeTheLastPipeCloses() {
        auto last = std::move(clients_.at("zoe"));
        clients_["zoe"] = std::make_unique<FakeClient>(supernode_, "zoe");
        send("zoe", {{"command", "subscribe"}, {"connection_cookie", "c1"}});
        send("zoe", {{"command", "status_update"}, {"status", "online"}});
        ASSERT_TRUE(toldTimes("zoe", "yuri", 2));
        last.reset();
    }

protected:
    Supernode supernode_;
    std::unique_ptr<SubscribeAnswerer> signer_;
    std::unique_ptr<ClientRelays> relays_;
    std::unique_ptr<ClientPresence> presence_;
    std::map<std::string, std::unique_ptr<FakeClient>> clients_;
    int frankToYuri_ = 0;
};

struct ComingAnew {
    const char* name;
    // What happened to frank's request before zoe comes anew.
    std::function<void(PendingRequestsTest&)> before;
    std::function<void(PendingRequestsTest&)> comes;
    bool toldAgain;
};
void PrintTo(const ComingAnew& c, std::ostream* out) { *out << c.name; }

class PendingRequestsAnew : public PendingRequestsTest, public ::testing::WithParamInterface<ComingAnew> {};

void nothing(PendingRequestsTest&) {}
void signsOutAndIn(PendingRequestsTest& test) { test.signOutAndIn(); }

// yuri's request, which waits in every case, is told in the same go and after
// frank's (the requesters in name order): once it has come, so has frank's.
TEST_P(PendingRequestsAnew, ZoeIsToldEachWaitingRequestAgain) {
    GetParam().before(*this);
    GetParam().comes(*this);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(toldTimes("zoe", "yuri", 2));
    EXPECT_EQ(told("zoe", "frank"), GetParam().toldAgain ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingRequestsAnew,
    ::testing::Values(
        ComingAnew{"SignedOutAndIn", nothing, signsOutAndIn, true},
        ComingAnew{"HerProgramStartedAgain", nothing, [](PendingRequestsTest& t) { t.startsAgain(); }, true},
        ComingAnew{"HerProgramStartedAgainBeforeTheLastPipeClosed", nothing,
                   [](PendingRequestsTest& t) { t.startsAgainBeforeTheLastPipeCloses(); }, true},
        ComingAnew{"AfterTheRequesterSignedOut",
                   [](PendingRequestsTest& t) { t.frankSends({{"command", "unsubscribe"}}); }, signsOutAndIn, true},
        ComingAnew{"AfterTheRequestersProgramEnded", [](PendingRequestsTest& t) { t.frankLeaves(); },
                   [](PendingRequestsTest& t) { t.startsAgain(); }, true},
        ComingAnew{"WithdrawnByAPartialUnsubscribe",
                   [](PendingRequestsTest& t) { t.frankSends({{"command", "part_unsubscribe"}, {"users", "zoe"}}); },
                   signsOutAndIn, false},
        ComingAnew{"WithdrawnOnTheSmartRoad",
                   [](PendingRequestsTest& t) {
                       t.frankSends({{"command", "remove_contact"}, {"name", "zoe"}, {"channel", false}});
                   },
                   signsOutAndIn, false},
        ComingAnew{"Declined",
                   [](PendingRequestsTest& t) {
                       t.send("zoe", {{"command", "subscribe"}, {"keep_existing", true}, {"decline", "frank"}});
                   },
                   signsOutAndIn, false},
        ComingAnew{"DeclinedOnTheSmartRoad",
                   [](PendingRequestsTest& t) { t.send("zoe", {{"command", "decline_contact"}, {"name", {"frank"}}}); },
                   signsOutAndIn, false},
        ComingAnew{"BlockedOnTheSmartRoad",
                   [](PendingRequestsTest& t) { t.send("zoe", {{"command", "block_contact"}, {"name", "frank"}}); },
                   signsOutAndIn, false}),
    [](const ::testing::TestParamInfo<ComingAnew>& info) { return std::string(info.param.name); });

TEST_F(PendingRequestsTest, NamingHerAgainTellsHerAgainUntilSheDeclinesButACopyOfTheSameRequestDoesNot) {
    // The transport's copy of the request, sent when its answer is slow, carries
    // the same ids.
    ask("frank", "frank-1");
    franksPipeTaken();
    EXPECT_EQ(told("zoe", "frank"), 1) << "a copy";
    ask("frank", "frank-2");
    EXPECT_TRUE(toldTimes("zoe", "frank", 2)) << "a request sent again";

    // Her sign-in after the decline tells her yuri's alone: the decline has been taken.
    send("zoe", {{"command", "decline_contact"}, {"name", "frank"}});
    signOutAndIn();
    ASSERT_TRUE(toldTimes("zoe", "yuri", 2));
    ask("frank", "frank-3");
    franksPipeTaken();
    EXPECT_EQ(told("zoe", "frank"), 2) << "declined";

    // Withdrawn, then asked anew.
    send("frank", {{"command", "part_unsubscribe"}, {"users", "zoe"}});
    ask("frank", "frank-4");
    EXPECT_TRUE(toldTimes("zoe", "frank", 3)) << "a new request";
}

TEST_F(PendingRequestsTest, ARequesterWhoIsNoClientIsToldAtOnceAndWhenSheComesAnewUntilSheDeclines) {
    presence_->addRequester("Asker", "zoe");
    ASSERT_TRUE(toldTimes("zoe", "asker", 1));
    signOutAndIn();
    EXPECT_TRUE(toldTimes("zoe", "asker", 2)) << "signed out and in";
    startsAgain();
    EXPECT_TRUE(toldTimes("zoe", "asker", 3)) << "her program started again";

    send("zoe", {{"command", "decline_contact"}, {"name", {"asker"}}});
    signOutAndIn();
    ASSERT_TRUE(toldTimes("zoe", "yuri", 4));
    EXPECT_EQ(told("zoe", "asker"), 3) << "declined";
}

}  // namespace
}  // namespace tovik::testnet
