// Two client programs on the testnet program, each in the other's list: alice
// talks a spoken phrase to bob twice, live over the relays, and what bob plays
// lines up with the phrase, on a clean link and on links with loss or delay; on
// the clean and the delayed link the second message goes over the tunnel the
// first one set up.
#include "drivers/TalkingPair.h"

#include "kit/audio/WavFile.h"
#include "drivers/SpeechSample.h"
#include "testnet/VoiceAnalysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;
using testnet::VoiceAnalysis;

constexpr int32_t kRate = 16000;
constexpr double kGapSeconds = 3;

struct Link {
    const char* name;
    json faults;      // the switches of the packets into bob
    double leastCorrelation;
    // A lost end request holds the sender's tunnel back until its resend, one
    // resend interval later, is answered, and a next message that starts meanwhile
    // begins anew: on the loss link the tunnel is not looked for.
    bool keepsTunnel;
};

class TwoClientsTalk : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        phrase_ = speechSample(kRate);
        ASSERT_FALSE(phrase_.empty()) << "espeak-ng and sox make the phrase";
        // The phrase, a gap, the phrase again: alice's microphone timeline.
        const double period = double(phrase_.size()) / kRate + kGapSeconds;
        ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "alice-in.wav",
                                               {kRate, 1, repeatedPhrase(phrase_, kRate, 2, period)}));
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
    }

    TestnetProgram testnet_;
    std::vector<int16_t> phrase_;
};

TEST_P(TwoClientsTalk, AlicesPhraseReachesBobLiveAndLinesUp) {
    const auto& link = GetParam();
    TalkingPair pair(testnet_, dataFolder() / "alice-in.wav");
    ASSERT_EQ(pair.connect(link.faults), "");
    auto& alice = pair.alice;
    auto& bob = pair.bob;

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
    const auto played = longestSegment(playedSegments(bob.events())).audio.samples;
    ASSERT_GT(played.size(), phrase_.size() / 2) << bob.log();

    const auto reference = VoiceAnalysis::envelope(phrase_, kRate);
    const auto output = VoiceAnalysis::envelope(played, kRate);
    const auto pieces = VoiceAnalysis::alignPieces(reference, output, int(output.size()));
    EXPECT_GE(pieces.leastCorrelation, link.leastCorrelation) << link.name << VoiceAnalysis::describe(pieces);
    const auto alignment = VoiceAnalysis::align(reference, output, int(output.size()));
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
    EXPECT_EQ(pair.quit(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, TwoClientsTalk,
                         ::testing::Values(Link{"clean", json::object(), 0.9, true},
                                           Link{"loss", {{"loss", 0.05}, {"seed", 5}}, 0.8, false},
                                           Link{"delay", {{"delay_ms", 30}, {"jitter_ms", 40}, {"seed", 6}}, 0.9, true}),
                         [](const ::testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test
