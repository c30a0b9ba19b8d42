// A sender that is no client of the network, with lateness of its own: bob plays
// what it says, and buffers its next message by the lateness he measured in the
// first instead of his default length.
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"

#include "kit/audio/WavFile.h"
#include "testnet/VoiceAnalysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;
using testnet::VoiceAnalysis;

constexpr int32_t kRate = 16000;
constexpr double kPacketMs = 60;
constexpr double kLatenessMs = 240;

TEST(ThirdSender, BobPlaysItsPhraseAndLearnsItsLateness) {
    const auto phrase = speechSample(kRate);
    ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox make the phrase";
    const auto wav = dataFolder() / "carol.wav";
    ASSERT_TRUE(kit::audio::WavFile::write(wav, {kRate, 1, phrase}));
    TestnetProgram testnet;
    ASSERT_EQ(testnet.ready().value("event", ""), "ready") << testnet.log();
    ASSERT_TRUE(ok(testnet.send({{"op", "voice_peer"}, {"username", "carol"}}))) << testnet.log();

    ClientProgram bob("bob", testnet.resources(), {"--audio-out", (dataFolder() / "bob-out").string()});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "carol"}})));
    ASSERT_TRUE(testnet.awaitPresence("bob", "carol")) << testnet.records().dump();

    std::vector<double> lateness;
    for (uint32_t seed : {7u, 8u}) {
        const auto talked = testnet.send(
            {{"op", "voice_peer_talk"}, {"to", "bob"}, {"wav", wav.string()}, {"lateness_ms", kLatenessMs}, {"seed", seed}});
        ASSERT_TRUE(ok(talked)) << talked.dump() << testnet.log();
        for (const auto& ms : talked["added_ms"]) lateness.push_back(ms.get<double>());
        // Bob plays the message out, to its end, before the next.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    ASSERT_TRUE(ok(bob.send({{"op", "state"}})));

    const auto played = longestSegment(playedSegments(bob.events())).audio.samples;
    ASSERT_GT(played.size(), phrase.size() / 2) << bob.log();
    const auto reference = VoiceAnalysis::envelope(phrase, kRate);
    const auto output = VoiceAnalysis::envelope(played, kRate);
    const auto pieces = VoiceAnalysis::alignPieces(reference, output, int(output.size()));
    // The first second of what bob plays of carol's late packets lines up less
    // well than the rest: 0.84 to 0.88 in four good runs, the rest 0.92 and more.
    EXPECT_GE(pieces.leastCorrelation, 0.8) << VoiceAnalysis::describe(pieces);

    const auto lengths = jitterLengths(bob.log());
    ASSERT_EQ(lengths.size(), 2u) << bob.log();
    // The first at bob's default of 0.8 s, the second near the lateness carol added.
    EXPECT_EQ(lengths[0], int(std::ceil(800 / kPacketMs)));
    const double latest = percentile(lateness, 97) / kPacketMs;
    EXPECT_GE(lengths[1], int(std::floor(latest)));
    EXPECT_LE(lengths[1], int(std::ceil(latest)) + 2);
    EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
    EXPECT_EQ(bob.finish(), 0) << bob.log();
}

}  // namespace
}  // namespace tovik::test
