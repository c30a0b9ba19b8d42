// A client program staying online against the testnet program: a closed pipe is
// bridged by the fast reconnect, a lost network signs out and its return signs in.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <thread>

namespace tovik::test {
namespace {

class StayingOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        ASSERT_EQ(ann_.registerAndSignIn("ann"), "");
    }
    // Polls the client's state until the check holds (real time, bounded).
    bool stateBecomes(const std::function<bool(const nlohmann::json&)>& check) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (check(ann_.send({{"op", "state"}}))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TestnetProgram testnet_;
    ClientProgram ann_{"ann", testnet_.resources()};
};

TEST_F(StayingOnlineTest, AClosedPipeIsBridgedByTheFastReconnectWithoutSigningInAgain) {
    ASSERT_TRUE(ok(testnet_.send({{"op", "close_pipe"}})));
    ASSERT_TRUE(stateBecomes([&](const nlohmann::json&) { return testnet_.records().value("reconnects", 0) >= 1; }))
        << ann_.log();
    ASSERT_TRUE(stateBecomes([](const nlohmann::json& state) {
        return state.value("signedIn", false) && !state.value("fastReconnect", true);
    })) << ann_.log();
    EXPECT_EQ(testnet_.records().value("subscribes", 0), 1) << "no re-login";
    for (const auto& event : ann_.events()) EXPECT_NE(event.value("event", ""), "EVENT_SIGN_OUT_STARTED");
}

TEST_F(StayingOnlineTest, NetworkDownSignsOutAndUpSignsInAgain) {
    ASSERT_TRUE(ok(ann_.send({{"op", "network"}, {"state", "down"}})));
    const auto signedOut = ann_.wait("EVENT_SIGN_OUT_COMPLETED");
    ASSERT_FALSE(signedOut.is_null()) << ann_.log();
    EXPECT_TRUE(signedOut.value("soft", false));
    ASSERT_TRUE(ok(ann_.send({{"op", "network"}, {"state", "up"}})));
    ASSERT_FALSE(ann_.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << ann_.log();
    EXPECT_FALSE(ok(ann_.send({{"op", "network"}, {"state", "sideways"}})));
}

}  // namespace
}  // namespace tovik::test
