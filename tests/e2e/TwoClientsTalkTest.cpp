// Two client programs on the testnet program, each in the other's list: alice
// talks a spoken phrase to bob twice, live over the relays, and what bob plays
// lines up with the phrase, on a clean link and on links with loss or delay; on
// the clean and the delayed link the second message goes over the tunnel the
// first one set up.
#include "drivers/ControlledProgram.h"

#include "kit/audio/WavFile.h"
#include "drivers/SpeechSample.h"
#include "testnet/VoiceAnalysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;
using testnet::VoiceAnalysis;

constexpr int32_t kRate = 16000;
constexpr double kGapSeconds = 3;

bool ok(const json& reply) { return reply.value("ok", false); }
std::filesystem::path dataFolder() { return std::getenv("TOVIK_HOME"); }

struct Link {
    const char* name;
    json faults;      // the switches of the packets into bob
    double leastCorrelation;
    // A lost end request holds the sender's tunnel back until it is answered or
    // fails, and the next message then begins anew: with the loss link's seed the
    // first message's end request is lost.
    bool keepsTunnel;
};

class TwoClientsTalk : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        // The phrase, a gap, the phrase again: alice's microphone timeline.
        std::vector<int16_t> twice = phrase_;
        twice.resize(twice.size() + size_t(kGapSeconds * kRate), 0);
        twice.insert(twice.end(), phrase_.begin(), phrase_.end());
        ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "alice-in.wav", {kRate, 1, twice}));
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
    }
    void registerAndSignIn(ClientProgram& client, const std::string& name) {
        ASSERT_TRUE(ok(client.send({{"op", "register"}, {"username", name}, {"password", "pw-" + name}})));
        ASSERT_FALSE(client.wait("EVENT_ACCOUNT_CREATED").is_null()) << client.log();
        ASSERT_TRUE(ok(client.send({{"op", "signin"}, {"username", name}, {"password", "pw-" + name}})));
        ASSERT_FALSE(client.wait("EVENT_SIGN_IN_COMPLETED").is_null()) << client.log();
    }
    // The longest of the segments bob wrote since the count given.
    static std::vector<int16_t> longestSegment(const std::vector<json>& events) {
        std::vector<int16_t> longest;
        for (const auto& event : events) {
            if (event.value("event", "") != "audio_out_segment") continue;
            std::string error;
            const auto audio = kit::audio::WavFile::read(event.value("file", ""), error);
            if (audio && audio->samples.size() > longest.size()) longest = audio->samples;
        }
        return longest;
    }

    TestnetProgram testnet_;
    std::vector<int16_t> phrase_;
};

TEST_P(TwoClientsTalk, AlicesPhraseReachesBobLiveAndLinesUp) {
    const auto& link = GetParam();
    ClientProgram alice("alice", testnet_.resources(), {"--audio-in", (dataFolder() / "alice-in.wav").string()});
    ClientProgram bob("bob", testnet_.resources(), {"--audio-out", (dataFolder() / "bob-out").string()});
    registerAndSignIn(alice, "alice");
    registerAndSignIn(bob, "bob");
    // A tunnel carries the next message only for a client that keeps history.
    for (auto* client : {&alice, &bob}) ASSERT_TRUE(ok(client->send({{"op", "history"}, {"enable", true}}))) << client->log();
    json faults = link.faults;
    faults["op"] = "link";
    faults["to"] = "bob";
    ASSERT_TRUE(ok(testnet_.send(faults)));
    ASSERT_TRUE(ok(alice.send({{"op", "add"}, {"username", "bob"}})));
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "alice"}})));
    ASSERT_FALSE(alice.wait("EVENT_CONTACT_LIST_CHANGED").is_null()) << alice.log();
    // Presence of each other, through the relays, before the first press.
    const auto heard = [&] {
        const auto records = testnet_.records();
        return records.contains("presence") && records["presence"].size() >= 2;
    };
    for (int i = 0; i < 100 && !heard(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(heard()) << testnet_.records().dump();

    const double phraseSeconds = double(phrase_.size()) / kRate;
    for (int message = 0; message < 2; ++message) {
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(ok(alice.send({{"op", "talk"}, {"user", "bob"}}))) << alice.log();
        std::this_thread::sleep_until(pressed + std::chrono::milliseconds(int((phraseSeconds + 0.4) * 1000)));
        ASSERT_TRUE(ok(alice.send({{"op", "release"}})));
        std::this_thread::sleep_until(pressed +
                                      std::chrono::milliseconds(int((phraseSeconds + kGapSeconds) * 1000)));
    }
    // Bob's player has finished and written its segments.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(ok(bob.send({{"op", "state"}})));
    const auto played = longestSegment(bob.events());
    ASSERT_GT(played.size(), phrase_.size() / 2) << bob.log();

    const auto reference = VoiceAnalysis::envelope(phrase_, kRate);
    const auto output = VoiceAnalysis::envelope(played, kRate);
    const auto alignment = VoiceAnalysis::align(reference, output, int(output.size()));
    EXPECT_GE(alignment.correlation, link.leastCorrelation) << link.name;
    // Two packets of 60 ms are three windows each.
    EXPECT_LE(VoiceAnalysis::longestSilenceInSpeech(reference, output, alignment.lagWindows), 6) << link.name;
    // Each message bob heard sends alice its receipt, which she answers with success.
    const auto logged = [](const ClientProgram& client, const std::string& line) {
        for (int i = 0; i < 100 && client.log().find(line) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return client.log().find(line) != std::string::npos;
    };
    EXPECT_TRUE(logged(alice, "[QC]->processReceipt")) << link.name;
    EXPECT_TRUE(logged(bob, "[NMS] Sent audio status to")) << link.name << bob.log();
    // The first message set up a tunnel, and the second came over it without a begin.
    if (link.keepsTunnel) {
        EXPECT_NE(bob.log().find("[MM] Resuming tunnel in"), std::string::npos) << link.name;
    }
    for (auto* client : {&alice, &bob}) {
        EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
        EXPECT_EQ(client->finish(), 0) << client->log();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TwoClientsTalk,
                         ::testing::Values(Link{"clean", json::object(), 0.9, true},
                                           Link{"loss", {{"loss", 0.05}, {"seed", 5}}, 0.8, false},
                                           Link{"delay", {{"delay_ms", 30}, {"jitter_ms", 40}, {"seed", 6}}, 0.9, true}),
                         [](const ::testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test
