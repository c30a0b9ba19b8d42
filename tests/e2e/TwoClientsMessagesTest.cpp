// Two client programs on the testnet program, on the real clock, each in the
// other's list and keeping history: a picture, a text alert and a location from
// ann reach bob through the relays between them, also when they were sent
// while bob was signed out.
#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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
    const std::string file = test::fixturesFolder().string() + "/media/pictures/grey.png";
    ASSERT_TRUE(ok(ann_->send({{"op", "picture"}, {"user", "bob"}, {"file", file}})));
    for (const char* step : {"image", "download_image_thumb", "download_image"})
        EXPECT_FALSE(pictureEvent(*bob_, step).is_null()) << step << bob_->log();
    // Bob's receipt has ann take the picture off the media server.
    EXPECT_EQ(pictureEvent(*ann_, "remove_image").value("picture", ""), "pic1") << ann_->log();
    EXPECT_TRUE(recordsShow([](const json& records) {
        return records["media"] == json::array({"download_image_thumb", "download_image", "remove_image"});
    })) << testnet_.records().dump();
}

// The deployment names the profile server with its port, which the fetch of the
// added contacts' profiles must use: none of the sign-ins or additions fails it.
TEST_F(TwoClientsMessages, TheProfileFetchReachesTheTestNetworksProfileServer) {
    EXPECT_TRUE(recordsShow([](const json& records) {
        int asked = 0;
        for (const auto& command : records["profile"]) asked += command == "get_metadata";
        return asked >= 2;
    })) << testnet_.records().dump();
    for (auto* client : {&*ann_, &*bob_}) {
        ASSERT_TRUE(ok(client->send({{"op", "state"}})));
        for (const auto& event : client->events())
            // 43: the profile fetch failed.
            EXPECT_FALSE(event.value("event", "") == "EVENT_ERROR" && event.value("errorCode", 0) == 43)
                << event.dump() << client->log();
    }
}

TEST_F(TwoClientsMessages, AnAlertAndALocationReachTheOther) {
    const auto alert = ann_->send({{"op", "alert"}, {"user", "bob"}, {"text", "call me"}});
    EXPECT_TRUE(ok(alert)) << alert.dump() << ann_->log();
    const auto heard = bob_->wait("EVENT_CALL_ALERT");
    ASSERT_FALSE(heard.is_null()) << bob_->log();
    EXPECT_EQ(heard.value("from", ""), "ann") << heard.dump();
    EXPECT_EQ(heard.value("text", ""), "call me") << heard.dump();
    const auto location = ann_->send({{"op", "location"}, {"user", "bob"}});
    EXPECT_TRUE(ok(location)) << location.dump() << ann_->log();
    EXPECT_FALSE(bob_->wait("EVENT_SEND_LOCATION").is_null()) << bob_->log();
}

// A user who signs out leaves the others' presence: what ann sends meanwhile
// waits in her history, pending for bob's address, and reaches him once his
// presence brings it back after he signs in again; testnet's store keeps none of it.
// (Bob is shown offline, not on standby as his push token would have him: the
// store's road is the away table's.)
TEST_F(TwoClientsMessages, WhatComesWhileBobIsSignedOutReachesHimWhenHeSignsInAgain) {
    ASSERT_TRUE(ok(testnet_.send({{"op", "standby"}, {"to", "bob"}, {"standby", false}})));
    const auto toldAnnOfBob = [this] {
        int told = 0;
        const json records = testnet_.records();
        for (const auto& push : records["presence"]) told += push == json{{"to", "ann"}, {"about", "bob"}};
        return told;
    };
    // Ann's client has taken a presence of bob in once it names him in a contacts change.
    const auto annTookBobIn = [this] {
        int changes = 0;
        for (const auto& event : ann_->events()) {
            if (event.value("event", "") != "EVENT_CONTACTS_CHANGED") continue;
            const auto names = event.value("contacts", json::array());
            changes += std::find(names.begin(), names.end(), json("bob")) != names.end();
        }
        return changes;
    };
    const int before = toldAnnOfBob();
    const int annBefore = annTookBobIn();
    ASSERT_TRUE(ok(bob_->send({{"op", "softsignout"}})));
    ASSERT_FALSE(bob_->wait("EVENT_SIGN_OUT_COMPLETED").is_null()) << bob_->log();
    ASSERT_TRUE(recordsShow([&](const json&) { return toldAnnOfBob() > before; })) << testnet_.records().dump();
    // What ann sends before her client has heard bob leave goes to his old address.
    for (int i = 0; i < 150 && annTookBobIn() == annBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ann_->send({{"op", "state"}});
    }
    ASSERT_GT(annTookBobIn(), annBefore) << ann_->log();
    const auto alert = ann_->send({{"op", "alert"}, {"user", "bob"}, {"text", "are you there"}});
    EXPECT_TRUE(ok(alert)) << alert.dump() << ann_->log();
    const auto location = ann_->send({{"op", "location"}, {"user", "bob"}});
    EXPECT_TRUE(ok(location)) << location.dump() << ann_->log();

    ASSERT_TRUE(ok(bob_->send({{"op", "signin"}})));
    ASSERT_FALSE(bob_->wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob_->log();
    // They come in either order: the event lines bob wrote, read on while he answers.
    const auto heard = [this](const std::string& type) {
        for (const auto& event : bob_->events())
            if (event.value("event", "") == type) return true;
        return false;
    };
    for (int i = 0; i < 150 && !(heard("EVENT_CALL_ALERT") && heard("EVENT_SEND_LOCATION")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bob_->send({{"op", "state"}});
    }
    EXPECT_TRUE(heard("EVENT_CALL_ALERT")) << bob_->log() << ann_->log();
    EXPECT_TRUE(heard("EVENT_SEND_LOCATION")) << bob_->log() << ann_->log();
    EXPECT_EQ(testnet_.records()["offline"].value("kept", -1), 0) << testnet_.records().dump();
}

}  // namespace
}  // namespace tovik::test
