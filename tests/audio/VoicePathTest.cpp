// A spoken phrase through each codec's encoder and decoder on the virtual device:
// recorded from the virtual microphone, played to the virtual loudspeaker, on the
// manual clock. The microphone's timeline starts with the process's first
// recording, so each case needs a process of its own (as ctest runs them).
#include "CodecListeners.h"
#include "Signal.h"
#include "audio/AudioTestSupport.h"
#include "audio/CodecFactory.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "drivers/SpeechSample.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

using kit::audio::AudioDevice;

struct Path {
    const char* name;
    CodecId codec;
    std::int32_t sampleRate;  // at rank 80
    double minCorrelation;
};

void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

class VoicePath : public test::ManualClockTest, public ::testing::WithParamInterface<Path> {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
    }
    // Steps of `seconds`, each followed by the audio callbacks and the reactions of
    // the recorder and player they wake.
    void advance(double seconds, const std::shared_ptr<Encoder>& encoder, const std::shared_ptr<Decoder>& decoder) {
        kit::Clock::advance(seconds);
        for (int round = 0; round < 2; ++round) {
            test::settleAudioCallbacks();
            if (encoder) encoder->recorder()->prepared();
            if (decoder) decoder->player()->prepared();
        }
    }
    std::shared_ptr<test::FakeAudioHost> host;
};

TEST_P(VoicePath, CarriesSpeechAtItsOwnLength) {
    const Path& path = GetParam();
    const std::vector<int16_t> speech = test::speechSample(path.sampleRate);
    ASSERT_FALSE(speech.empty());
    AudioDevice::instance().virtualBackend()->setInput({double(path.sampleRate), 1, speech});
    const CodecFactory factory;

    // Record: whole packets of the phrase, then the stop's padded block.
    const auto encoder = factory.createEncoder(path.codec, 80);
    ASSERT_EQ(encoder->sampleRate(), path.sampleRate);
    auto recording = std::make_shared<test::RecordingEncoderListener>();
    encoder->setListener(recording);
    encoder->prepareAsync(0);
    advance(0, encoder, nullptr);
    encoder->start();
    advance(0, encoder, nullptr);
    const std::size_t packetSamples = std::size_t(encoder->getBufferSampleCount());
    const std::size_t packets = (speech.size() + packetSamples - 1) / packetSamples;
    for (std::size_t quarter = 0; quarter < 4 * packets; ++quarter)
        advance(encoder->getPacketDuration() / 4000.0, encoder, nullptr);
    encoder->stop();
    for (int quarter = 0; quarter < 4; ++quarter) advance(encoder->getPacketDuration() / 4000.0, encoder, nullptr);
    ASSERT_EQ(recording->events().back(), "stop");
    const auto recorded = recording->packets();
    ASSERT_GE(recorded.size(), packets);

    // Play them back.
    const auto decoder = factory.createDecoder(path.codec);
    auto playing = std::make_shared<test::ScriptedDecoderListener>();
    std::vector<PacketData> items;
    for (const auto& packet : recorded) items.push_back(test::packetOf(packet));
    playing->script(items, Player::stopCookie());
    playing->open();
    decoder->setListener(playing);
    decoder->setPacketDuration(encoder->getPacketDuration());
    decoder->prepareAsync(encoder->getHeader().value_or(std::vector<std::uint8_t>{}), 0);
    ASSERT_TRUE(test::eventually([&] { return !playing->events().empty(); }));
    decoder->start();
    const double queueBuffer = std::clamp(encoder->getPacketDuration() / 2, 20, 60) / 1000.0;
    for (int step = 0; step < 2000 && playing->events().back() != "stop"; ++step) advance(queueBuffer, nullptr, decoder);
    ASSERT_EQ(playing->events(), (std::vector<std::string>{"ready", "start", "stop"}));

    const auto segments = AudioDevice::instance().virtualBackend()->outputSegments();
    ASSERT_FALSE(segments.empty());
    std::vector<int16_t> played = segments.back().samples;
    EXPECT_EQ(segments.back().format.sampleRate, path.sampleRate);
    // The primed silence ahead of the first packet's audio is no part of the message.
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    played.erase(played.begin(), first);
    const std::size_t recordedSamples = recorded.size() * packetSamples;
    EXPECT_NEAR(double(played.size()), double(recordedSamples), double(packetSamples))
        << recorded.size() << " packets, " << segments.size() << " segments of " << segments.back().samples.size();
    EXPECT_GE(test::alignedCorrelation(speech, played, path.sampleRate / 25, path.sampleRate / 10, path.sampleRate / 8000),
              path.minCorrelation);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VoicePath,
                         ::testing::Values(Path{"Opus", kCodecOpus, 16000, 0.7}, Path{"Speex", kCodecSpeex, 16000, 0.7},
                                           Path{"Amr", kCodecAmr, 8000, 0.7}),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
