#include "voice/SupernodeKeyCache.h"

#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovik {
namespace {

std::string keyText(const RsaKeyPairImpl& pair) { return *pair.getKeyPublic()->serialize(); }

// The hub's cache in front of a loopback login server, on the manual clock.
class SupernodeKeyCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime();
        ASSERT_TRUE(login_.start());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(login_.address()));
        login_.setIpKey("192.0.2.5", keyText(*first_));
        login_.setUserKey("vozudove7", keyText(*first_));
    }
    size_t fetches() const { return login_.requests().size(); }
    static std::string serialized(const std::shared_ptr<RsaKeyPublic>& key) {
        return key ? key->serialize().value_or("") : "";
    }

    testnet::LoginServer login_;
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<RsaKeyPairImpl> first_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> second_ = std::make_shared<RsaKeyPairImpl>(1024);
};

TEST_F(SupernodeKeyCacheTest, AKeyIsAnsweredFromTheCacheForLessThanFiveMinutesThenFetchedAgain) {
    struct Case {
        std::string text;
        bool fromNetworkAddress;
        nlohmann::json body;
    };
    const std::vector<Case> cases = {
        {"192.0.2.5", true, {{"command", "get_public_key"}, {"ip", "192.0.2.5"}}},
        {"vozudove7", false, {{"command", "get_public_key"}, {"username", "vozudove7"}}},
    };
    for (const auto& c : cases) {
        login_.setIpKey("192.0.2.5", keyText(*first_));
        login_.setUserKey("vozudove7", keyText(*first_));
        const size_t before = fetches();
        EXPECT_EQ(serialized(client_->getSupernodePublicKey(c.text, c.fromNetworkAddress)), keyText(*first_)) << c.text;
        ASSERT_EQ(fetches(), before + 1) << c.text;
        EXPECT_EQ(nlohmann::json::parse(login_.requests().back().body), c.body) << c.text;

        login_.setIpKey("192.0.2.5", keyText(*second_));
        login_.setUserKey("vozudove7", keyText(*second_));
        kit::Clock::advance(299.5);
        EXPECT_EQ(serialized(client_->getSupernodePublicKey(c.text, c.fromNetworkAddress)), keyText(*first_)) << c.text;
        EXPECT_EQ(fetches(), before + 1) << c.text;
        kit::Clock::advance(0.5);
        EXPECT_EQ(serialized(client_->getSupernodePublicKey(c.text, c.fromNetworkAddress)), keyText(*second_)) << c.text;
        EXPECT_EQ(fetches(), before + 2) << c.text;
    }
}

TEST_F(SupernodeKeyCacheTest, AFailedFetchIsNotCachedAndAStaleKeyIsNotAnswered) {
    EXPECT_EQ(client_->getSupernodePublicKey("vozudove8", false), nullptr);
    login_.setUserKey("vozudove8", keyText(*first_));
    EXPECT_EQ(serialized(client_->getSupernodePublicKey("vozudove8", false)), keyText(*first_));
    EXPECT_EQ(fetches(), 2u);

    login_.setUserKey("vozudove8", "not a key");
    kit::Clock::advance(300);
    EXPECT_EQ(client_->getSupernodePublicKey("vozudove8", false), nullptr);
    login_.setUserKey("vozudove8", keyText(*second_));
    EXPECT_EQ(serialized(client_->getSupernodePublicKey("vozudove8", false)), keyText(*second_));
    EXPECT_EQ(fetches(), 4u);
}

TEST_F(SupernodeKeyCacheTest, ConcurrentLookUpsOfAnUnknownKeyMakeOneFetch) {
    std::vector<std::thread> threads;
    std::vector<std::string> keys(6);
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&, i] { keys[i] = serialized(client_->getSupernodePublicKey("192.0.2.5", true)); });
    for (auto& thread : threads) thread.join();
    for (const auto& key : keys) EXPECT_EQ(key, keyText(*first_));
    EXPECT_EQ(fetches(), 1u);
}

TEST(SupernodeKeyCacheBoundTest, BeyondAHundredKeysTheOneFetchedLongestAgoIsDropped) {
    kit::Clock::useManualTime();
    const auto key = RsaKeyPairImpl(1024).getKeyPublic();
    std::vector<std::string> fetched;
    SupernodeKeyCache cache([&](const std::string& text, bool) {
        fetched.push_back(text);
        return key;
    });
    for (int i = 0; i <= 100; ++i) {
        cache.getSupernodePublicKey("sn" + std::to_string(i), false);
        kit::Clock::advance(1);
    }
    fetched.clear();
    cache.getSupernodePublicKey("sn1", false);
    cache.getSupernodePublicKey("sn100", false);
    EXPECT_TRUE(fetched.empty());
    cache.getSupernodePublicKey("sn0", false);  // still young, but dropped for the 101st
    EXPECT_EQ(fetched, std::vector<std::string>{"sn0"});
}

}  // namespace
}  // namespace tovik
