// Two client programs on the testnet program, on the real clock: bob signs out
// for good, alice sends him a text alert and talks to him while he is away, and
// once bob signs in again his history holds each of them exactly once and
// alice's entries show them delivered.
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"

#include "kit/audio/WavFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int32_t kRate = 16000;
constexpr const char* kAlertText = "while you were away";

// The history entries the client writes for a "history" op about that user.
std::vector<json> historyOf(ClientProgram& client, const std::string& user) {
    const size_t from = client.events().size();
    if (!ok(client.send({{"op", "history"}, {"user", user}}))) return {};
    std::vector<json> entries;
    for (size_t i = from; i < client.events().size(); ++i)
        if (client.events()[i].value("event", "") == "history_entry") entries.push_back(client.events()[i]);
    return entries;
}

// Waits (real time, bounded) until the user's history at the client passes the check.
bool historyShows(ClientProgram& client, const std::string& user,
                  const std::function<bool(const std::vector<json>&)>& check, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    do {
        if (check(historyOf(client, user))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool isVoice(const json& entry) { return entry.contains("duration_ms"); }
bool isTheAlert(const json& entry) { return entry.value("text", "").find(kAlertText) != std::string::npos; }

int count(const std::vector<json>& entries, bool incoming, const std::function<bool(const json&)>& kind) {
    int found = 0;
    for (const auto& entry : entries) found += entry.value("incoming", !incoming) == incoming && kind(entry);
    return found;
}

std::string dump(const std::vector<json>& entries) { return json(entries).dump(); }

TEST(AwayRecipient, WhatAliceSendsWhileBobIsSignedOutReachesHimOnceWhenHeSignsInAgain) {
    const auto phrase = speechSample(kRate);
    ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox make the phrase";
    ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "alice-in.wav", {kRate, 1, phrase}));
    TestnetProgram testnet;
    ASSERT_EQ(testnet.ready().value("event", ""), "ready") << testnet.log();
    TalkingPair pair(testnet, dataFolder() / "alice-in.wav");
    ASSERT_EQ(pair.connect(json::object()), "");
    auto& alice = pair.alice;
    auto& bob = pair.bob;

    ASSERT_TRUE(ok(bob.send({{"op", "signout"}}))) << bob.log();
    ASSERT_FALSE(bob.wait("EVENT_SIGN_OUT_COMPLETED").is_null()) << bob.log();
    // Alice hears bob leave before she sends.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const auto alert = alice.send({{"op", "alert"}, {"user", "bob"}, {"text", kAlertText}});
    ASSERT_TRUE(ok(alert)) << alert.dump() << alice.log();
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(ok(alice.send({{"op", "talk"}, {"user", "bob"}}))) << alice.log();
    std::this_thread::sleep_until(pressed +
                                  std::chrono::milliseconds(int((double(phrase.size()) / kRate + 0.4) * 1000)));
    ASSERT_TRUE(ok(alice.send({{"op", "release"}}))) << alice.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));

    ASSERT_TRUE(ok(bob.send({{"op", "signin"}, {"username", "bob"}, {"password", "pw-bob"}}))) << bob.log();
    ASSERT_FALSE(bob.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << bob.log();

    EXPECT_TRUE(historyShows(bob, "alice", [](const auto& entries) {
        return count(entries, true, isTheAlert) >= 1 && count(entries, true, isVoice) >= 1;
    })) << dump(historyOf(bob, "alice")) << bob.log();
    EXPECT_TRUE(historyShows(alice, "bob", [](const auto& entries) {
        for (const auto& entry : entries)
            if (!entry.value("incoming", true) && (isTheAlert(entry) || isVoice(entry)) &&
                entry.value("status", "") != "Delivered")
                return false;
        return count(entries, false, isTheAlert) == 1 && count(entries, false, isVoice) == 1;
    })) << dump(historyOf(alice, "bob")) << testnet.records().dump() << alice.log();
    // Nothing came twice once the retries settled.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto bobs = historyOf(bob, "alice");
    EXPECT_EQ(count(bobs, true, isTheAlert), 1) << dump(bobs);
    EXPECT_EQ(count(bobs, true, isVoice), 1) << dump(bobs);
    EXPECT_EQ(bob.log().find("Failed to decrypt"), std::string::npos);
    EXPECT_EQ(pair.quit(), "");
}

}  // namespace
}  // namespace tovik::test
