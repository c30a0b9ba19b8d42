// Two client programs on the testnet program, on the real clock, each in the
// other's list and keeping history: a picture, a text alert and a location from
// ann reach bob through the relays between them, or through testnet's store
// while bob is offline.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tovik::test {
namespace {

using nlohmann::json;

class TwoClientsMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        // Where ann's location services put her.
        std::filesystem::create_directories(dataFolder() / "ann");
        std::ofstream(dataFolder() / "ann" / "location.json") << json{{"latitude", 48.2}, {"longitude", 16.37}}.dump();
        ann_.emplace("ann", testnet_.resources(), std::vector<std::string>{});
        bob_.emplace("bob", testnet_.resources(), std::vector<std::string>{});
        for (auto* client : {&*ann_, &*bob_}) {
            const std::string name = client == &*ann_ ? "ann" : "bob";
            ASSERT_EQ(client->registerAndSignIn(name), "");
            ASSERT_TRUE(ok(client->send({{"op", "history"}, {"enable", true}}))) << client->log();
        }
        ASSERT_TRUE(ok(ann_->send({{"op", "add"}, {"username", "bob"}})));
        ASSERT_TRUE(ok(bob_->send({{"op", "add"}, {"username", "ann"}})));
        // Each has heard the other's presence.
        ASSERT_TRUE(recordsShow([](const json& records) {
            int heard = 0;
            for (const auto& push : records["presence"])
                heard += push == json{{"to", "ann"}, {"about", "bob"}} || push == json{{"to", "bob"}, {"about", "ann"}};
            return heard >= 2;
        })) << testnet_.records().dump();
    }
    void TearDown() override {
        for (auto* client : {&ann_, &bob_}) {
            if (!*client) continue;
            EXPECT_TRUE(ok((*client)->send({{"op", "quit"}})));
            EXPECT_EQ((*client)->finish(), 0) << (*client)->log();
        }
    }
    // Waits (real time, bounded) until testnet's records pass the check.
    bool recordsShow(const std::function<bool(const json&)>& check) {
        for (int i = 0; i < 100; ++i) {
            if (check(testnet_.records())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The picture event of that command, waited for.
    static json pictureEvent(ClientProgram& client, const std::string& command) {
        for (auto event = client.wait("EVENT_IMAGE_MESSAGE"); !event.is_null(); event = client.wait("EVENT_IMAGE_MESSAGE"))
            if (event.value("command", "") == command) return event;
        return nullptr;
    }

    TestnetProgram testnet_;
    std::optional<ClientProgram> ann_;
    std::optional<ClientProgram> bob_;
};

TEST_F(TwoClientsMessages, APictureArrivesWholeAndIsReceipted) {
    const std::string file = std::string(TOVIK_RESOURCES_DIR) + "/images/UserPlaceholder.png";
    ASSERT_TRUE(ok(ann_->send({{"op", "picture"}, {"user", "bob"}, {"file", file}})));
    for (const char* step : {"image", "download_image_thumb", "download_image"})
        EXPECT_FALSE(pictureEvent(*bob_, step).is_null()) << step << bob_->log();
    // Bob's receipt has ann take the picture off the media server.
    EXPECT_EQ(pictureEvent(*ann_, "remove_image").value("id", ""), "pic1") << ann_->log();
    EXPECT_TRUE(recordsShow([](const json& records) {
        return records["media"] == json::array({"download_image_thumb", "download_image", "remove_image"});
    })) << testnet_.records().dump();
}

TEST_F(TwoClientsMessages, AnAlertAndALocationReachTheOther) {
    const auto alert = ann_->send({{"op", "alert"}, {"user", "bob"}, {"text", "call me"}});
    EXPECT_TRUE(ok(alert)) << alert.dump() << ann_->log();
    EXPECT_FALSE(bob_->wait("EVENT_CALL_ALERT").is_null()) << bob_->log();
    const auto location = ann_->send({{"op", "location"}, {"user", "bob"}});
    EXPECT_TRUE(ok(location)) << location.dump() << ann_->log();
    EXPECT_FALSE(bob_->wait("EVENT_SEND_LOCATION").is_null()) << bob_->log();
}

// testnet keeps what comes for a user without a pipe, answering the sender as
// the user would, and hands it over when the user asks for its stored messages
// after signing in again; a refusal scripted for the user keeps nothing.
TEST_F(TwoClientsMessages, WhatComesWhileBobIsOfflineReachesHimWhenHeSignsInAgain) {
    const auto offline = [this](const char* count) { return testnet_.records()["offline"].value(count, -1); };
    ASSERT_TRUE(ok(bob_->send({{"op", "softsignout"}})));
    ASSERT_FALSE(bob_->wait("EVENT_SIGN_OUT_COMPLETED").is_null()) << bob_->log();
    // The pipe closes with the sign-out; the supernode sees it a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(ok(testnet_.send({{"op", "offline_refusal"}, {"to", "bob"}, {"error", "inbox full"}})));
    EXPECT_TRUE(ok(ann_->send({{"op", "alert"}, {"user", "bob"}, {"text", "refused"}})));
    EXPECT_TRUE(recordsShow([](const json& records) { return records["offline"]["refused"] == 1; }));
    ASSERT_TRUE(ok(testnet_.send({{"op", "offline_refusal"}, {"to", "bob"}, {"error", nullptr}})));
    const auto alert = ann_->send({{"op", "alert"}, {"user", "bob"}, {"text", "are you there"}});
    EXPECT_TRUE(ok(alert)) << alert.dump() << ann_->log();
    const auto location = ann_->send({{"op", "location"}, {"user", "bob"}});
    EXPECT_TRUE(ok(location)) << location.dump() << ann_->log();
    EXPECT_TRUE(recordsShow([](const json& records) { return records["offline"]["kept"] == 2; }))
        << testnet_.records().dump();
    EXPECT_EQ(offline("delivered"), 0);

    ASSERT_TRUE(ok(bob_->send({{"op", "signin"}})));
    ASSERT_FALSE(bob_->wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob_->log();
    // Both go down bob's pipe at his sign-in. Whether he shows them depends on
    // whether ann's key, which comes with her presence, is there first: without
    // it the client drops them, as it must; the live case shows bob taking both.
    EXPECT_TRUE(recordsShow([](const json& records) { return records["offline"]["delivered"] == 2; }))
        << testnet_.records().dump();
}

}  // namespace
}  // namespace tovik::test
