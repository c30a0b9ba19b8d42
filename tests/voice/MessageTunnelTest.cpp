// The tunnel records and their keeper: validity, first packet ids, the lists and
// the index, the 5 s passes and the cancel rules, on the manual clock.
#include "voice/MessageTunnel.h"
#include "voice/MessageTunnelManager.h"

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/TimeHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tovik {
namespace {

// Records the peer requests the passes would start.
class RecordingTunnels : public MessageTunnelManager {
public:
    using MessageTunnelManager::MessageTunnelManager;
    struct Cancel {
        std::string name;
        bool all;
        bool operator==(const Cancel&) const = default;
    };
    std::vector<int32_t> keepAlives() {
        std::lock_guard lock(mutex_);
        return keepAlives_;
    }
    std::vector<Cancel> cancels() {
        std::lock_guard lock(mutex_);
        return cancels_;
    }
    std::shared_ptr<Contact> current;

protected:
    void startKeepAlive(const std::shared_ptr<MessageTunnelOut>& tunnel) override {
        std::lock_guard lock(mutex_);
        keepAlives_.push_back(tunnel->tunnelId());
    }
    void startCancel(const std::shared_ptr<Contact>& contact, bool cancelAll) override {
        std::lock_guard lock(mutex_);
        cancels_.push_back({contact->name().value_or(""), cancelAll});
    }
    std::shared_ptr<Contact> outgoingContact() const override { return current; }

private:
    std::mutex mutex_;
    std::vector<int32_t> keepAlives_;
    std::vector<Cancel> cancels_;
};

class MessageTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        for (const auto& user : {bob_, kim_, lee_}) {
            user->setStatus(ContactStatusOnline);
            hub_->getContactList()->add(user);
        }
    }
    static std::shared_ptr<User> user(const std::string& name) { return User::initWithName(name); }
    std::shared_ptr<MessageTunnelOut> working(const std::shared_ptr<Contact>& contact, int32_t id) {
        auto tunnel = std::make_shared<MessageTunnelOut>(contact);
        tunnel->onConnectSucceeded(std::make_shared<NetworkAddress>("UDP 127.0.0.1:4000 30", false), id);
        return tunnel;
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<User> bob_ = user("bob");
    std::shared_ptr<User> kim_ = user("kim");
    std::shared_ptr<User> lee_ = user("lee");
    RecordingTunnels tunnels_{*hub_};
};

TEST_F(MessageTunnelTest, EachMessageOverATunnelJumpsItsPacketIdsOrStartsAgainAtZero) {
    const std::vector<std::pair<int32_t, int32_t>> cases = {{-1, 0}, {0, 600}, {9999, 10599}, {10000, 0}, {123, 723}};
    for (const auto& [last, first] : cases) {
        MessageTunnelOut tunnel(bob_);
        tunnel.setLastPacketId(last);
        EXPECT_EQ(tunnel.createFirstPacketId(), first) << last;
        EXPECT_EQ(tunnel.firstPacketId(), first);
        EXPECT_EQ(tunnel.lastPacketId(), first);
    }
}

TEST_F(MessageTunnelTest, TunnelsStayValidFifteenOrFortyFiveSecondsAfterAKeepAliveAndGoIdleAfterSixty) {
    MessageTunnelOut out(bob_);
    MessageTunnelIn in(bob_, 7);
    kit::Clock::advance(14.9);
    EXPECT_TRUE(out.isValid());
    kit::Clock::advance(0.2);
    EXPECT_FALSE(out.isValid());
    out.resetKeepAlive();
    EXPECT_TRUE(out.isValid());
    EXPECT_TRUE(in.isValid());
    kit::Clock::advance(30);
    EXPECT_FALSE(in.isValid());
    in.reset(4, {1, 2}, 60, nullptr);
    EXPECT_TRUE(in.isValid());
    EXPECT_EQ(in.tunnelId(), 7);
    EXPECT_FALSE(out.isInactive());
    kit::Clock::advance(15);
    EXPECT_TRUE(out.isInactive());
    out.resetLastUsed();
    EXPECT_FALSE(out.isInactive());
    out.setInvalid();
    EXPECT_FALSE(out.isValid());
}

TEST_F(MessageTunnelTest, ASetupTakesOnlyAValidClientAddressAndKeepsTheFirst) {
    MessageTunnelOut tunnel(bob_);
    tunnel.onConnectSucceeded(std::make_shared<NetworkAddress>("UDP 0.0.0.0:4000 30", false), 5);
    EXPECT_FALSE(tunnel.isWorking());
    EXPECT_EQ(tunnel.tunnelId(), 0);
    const auto first = std::make_shared<NetworkAddress>("UDP 127.0.0.1:4000 30", false);
    tunnel.onConnectSucceeded(first, 5);
    tunnel.onConnectSucceeded(std::make_shared<NetworkAddress>("UDP 127.0.0.1:4001 30", false), 6);
    EXPECT_TRUE(tunnel.isWorking());
    EXPECT_EQ(tunnel.tunnelId(), 6);
    EXPECT_EQ(tunnel.address(), first);
}

TEST_F(MessageTunnelTest, IncomingTunnelsAreFoundByContactAndIdAndRefusedTwice) {
    kit::log::Capture capture;
    EXPECT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(kim_, 3)));
    EXPECT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(bob_, 9)));
    EXPECT_FALSE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(bob_, 4)));
    EXPECT_TRUE(capture.contains("[MTM] AddTunnelIn already contains contact: bob"));
    EXPECT_FALSE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(nullptr, 5)));
    EXPECT_EQ(tunnels_.findTunnelIn(bob_)->tunnelId(), 9);
    EXPECT_EQ(tunnels_.findTunnelInWithId(3)->contact(), kim_);
    EXPECT_EQ(tunnels_.findTunnelInWithId(4), nullptr);
    EXPECT_EQ(tunnels_.removeTunnelIn(kim_)->tunnelId(), 3);
    EXPECT_EQ(tunnels_.findTunnelInWithId(3), nullptr);
    EXPECT_EQ(tunnels_.removeTunnelIn(kim_), nullptr);
}

TEST_F(MessageTunnelTest, AnIncomingTunnelWhoseIdIsIndexedNeverEntersTheList) {
    kit::log::Capture capture;
    ASSERT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(bob_, 9)));
    EXPECT_FALSE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(kim_, 9)));
    EXPECT_TRUE(capture.contains("[MTM] AddTunnelIn already contains tunnelId: 9:bob for contact: kim"));
    EXPECT_EQ(tunnels_.findTunnelIn(kim_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelInWithId(9)->contact(), bob_);
}

TEST_F(MessageTunnelTest, AnOutgoingTunnelForTheSameContactReplacesTheOldOne) {
    const auto first = working(bob_, 1);
    tunnels_.addTunnelOut(first);
    tunnels_.addTunnelOut(working(kim_, 2));
    const auto second = working(user("bob"), 3);
    tunnels_.addTunnelOut(second);
    EXPECT_EQ(tunnels_.findTunnelOut(bob_), second);
    EXPECT_EQ(tunnels_.removeTunnelOut(bob_), second);
    EXPECT_EQ(tunnels_.findTunnelOut(bob_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelOut(kim_)->tunnelId(), 2);
}

TEST_F(MessageTunnelTest, ThePassKeepsLiveTunnelsAliveClosesBrokenOnesAndCancelsIdleOnes) {
    kit::log::Capture capture;
    const auto live = working(bob_, 1);
    const auto broken = working(kim_, 2);
    const auto idle = working(lee_, 3);
    for (const auto& tunnel : {live, broken, idle}) tunnels_.addTunnelOut(tunnel);
    auto noAddress = std::make_shared<MessageTunnelOut>(user("max"));
    tunnels_.addTunnelOut(noAddress);
    kit::Clock::advance(61);
    for (const auto& tunnel : {live, idle, noAddress}) tunnel->resetKeepAlive();
    live->resetLastUsed();
    noAddress->resetLastUsed();
    tunnels_.onTunnelTimer();
    EXPECT_EQ(tunnels_.keepAlives(), std::vector<int32_t>{1});
    EXPECT_EQ(tunnels_.cancels(), (std::vector<RecordingTunnels::Cancel>{{"lee", false}}));
    EXPECT_TRUE(capture.contains("[MTM] CheckTunnelsOut: Closing broken tunnel [2] from kim"));
    EXPECT_EQ(tunnels_.findTunnelOut(kim_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelOut(lee_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelOut(bob_), live);
    EXPECT_NE(tunnels_.findTunnelOut(user("max")), nullptr);
}

TEST_F(MessageTunnelTest, AnIdleTunnelToTheCurrentMessagesContactIsKeptAndItsIdleTimeRestarts) {
    const auto tunnel = working(bob_, 1);
    tunnels_.addTunnelOut(tunnel);
    kit::Clock::advance(61);
    tunnel->resetKeepAlive();
    tunnels_.current = user("bob");
    tunnels_.onTunnelTimer();
    EXPECT_TRUE(tunnels_.cancels().empty());
    EXPECT_FALSE(tunnel->isInactive());
    EXPECT_EQ(tunnels_.keepAlives(), std::vector<int32_t>{1});
}

TEST_F(MessageTunnelTest, AnIncomingTunnelWithoutKeepAlivesClosesBetweenFortyFiveAndFiftySeconds) {
    ASSERT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(bob_, 4)));
    kit::Clock::advance(44);
    tunnels_.onTunnelTimer();
    EXPECT_NE(tunnels_.findTunnelIn(bob_), nullptr);
    kit::Clock::advance(5);
    tunnels_.onTunnelTimer();
    EXPECT_EQ(tunnels_.findTunnelIn(bob_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelInWithId(4), nullptr);
    EXPECT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(kim_, 4)));
}

TEST_F(MessageTunnelTest, ACancelledTunnelsPeerHearsOnlyWhenAuthorizedOnlineAndNotInStandby) {
    struct Case {
        const char* what;
        std::function<void(User&)> change;
        bool told;
    };
    const std::vector<Case> cases = {
        {"online", [](User&) {}, true},
        {"unauthorized", [](User& u) { u.setAuthorized(false); }, false},
        {"offline", [](User& u) { u.setStatus(ContactStatusOffline); }, false},
        {"standby", [](User& u) { u.setStatus(ContactStatusStandby); }, false},
    };
    for (const auto& c : cases) {
        bob_->setStatus(ContactStatusOnline);
        bob_->setAuthorized(true);
        c.change(*bob_);
        const size_t before = tunnels_.cancels().size();
        tunnels_.addTunnelOut(working(bob_, 1));
        EXPECT_TRUE(tunnels_.cancelTunnelOut(bob_)) << c.what;
        EXPECT_EQ(tunnels_.cancels().size() - before, c.told ? 1u : 0u) << c.what;
        EXPECT_FALSE(tunnels_.cancelTunnelOut(bob_)) << c.what;
    }
    // Not in the list at all.
    tunnels_.addTunnelOut(working(user("stranger"), 1));
    const size_t before = tunnels_.cancels().size();
    EXPECT_TRUE(tunnels_.cancelAllTunnelsOut(nullptr));
    EXPECT_EQ(tunnels_.cancels().size(), before);
}

TEST_F(MessageTunnelTest, CancellingAllSendsOneCancelAllToAContactWithBothAndToEveryIncomingTunnel) {
    tunnels_.addTunnelOut(working(bob_, 1));
    tunnels_.addTunnelOut(working(kim_, 2));
    ASSERT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(bob_, 5)));
    lee_->setStatus(ContactStatusOffline);
    ASSERT_TRUE(tunnels_.addTunnelIn(std::make_shared<MessageTunnelIn>(lee_, 6)));
    EXPECT_TRUE(tunnels_.cancelAllTunnels());
    EXPECT_EQ(tunnels_.cancels(), (std::vector<RecordingTunnels::Cancel>{{"bob", true}, {"kim", false}, {"lee", true}}));
    EXPECT_EQ(tunnels_.findTunnelIn(bob_), nullptr);
    EXPECT_EQ(tunnels_.findTunnelInWithId(6), nullptr);
    EXPECT_EQ(tunnels_.findTunnelOut(kim_), nullptr);
    EXPECT_FALSE(tunnels_.cancelAllTunnels());
}

TEST_F(MessageTunnelTest, TheTimerRunsOnTheCommandThreadWhileThereAreTunnels) {
    hub_->start();
    ASSERT_TRUE(test::eventually([&] { return hub_->getClientRunloop() != nullptr; }));
    tunnels_.addTunnelOut(working(bob_, 1));
    EXPECT_TRUE(tunnels_.hasTimer());
    kit::Clock::advance(RecordingTunnels::kTimerSeconds);
    EXPECT_TRUE(test::eventually([&] { return tunnels_.keepAlives().size() == 1; }));
    tunnels_.removeTunnelOut(bob_);
    EXPECT_FALSE(tunnels_.hasTimer());
}

}  // namespace
}  // namespace tovik
