// The encoders over the virtual microphone on the manual clock, and fed blocks directly.
#include "CodecListeners.h"
#include "audio/AudioTestSupport.h"
#include "audio/CodecFactory.h"
#include "audio/EncoderAmr.h"
#include "audio/EncoderOpus.h"
#include "audio/EncoderSpeex.h"
#include "kit/log/Log.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tovik {
namespace {

using kit::audio::AudioDevice;
using Events = std::vector<std::string>;

// Runs an encoder against a fake audio host. A test attaches an encoder, prepares and starts it,
// then moves the manual clock, settling after each step so that the listener has its reports
// before they are checked.
class EncoderTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
        // The sine follows the frame number, so it stays continuous from one buffer to the next,
        // whatever their size.
        AudioDevice::instance().virtualBackend()->setInputGenerator([](std::int64_t frame, double rate) {
            return static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440 * double(frame) / rate));
        });
    }
    void attach(std::shared_ptr<Encoder> made) {
        encoder = std::move(made);
        encoder->setListener(listener);
    }
    // Lets the queue callbacks and the recorder's reactions to them run.
    void settle() {
        // The second round runs what the first one's reactions set off. prepared() is called only
        // to let the recorder catch up; its answer isn't used.
        for (int round = 0; round < 2; ++round) {
            test::settleAudioCallbacks();
            encoder->recorder()->prepared();
        }
    }
    // Quarter packets: the recorder's queue buffers.
    void advanceQuarters(int count) {
        for (int i = 0; i < count; ++i) {
            // Turns milliseconds into seconds and takes a quarter in one step: 200 ms / 4000 is
            // 0.05 s. Settling after each step lets a buffer be handled before the clock moves on.
            kit::Clock::advance(encoder->getPacketDuration() / 4000.0);
            settle();
        }
    }
    void prepareAndStart(std::int32_t gain = 0) {
        encoder->prepareAsync(gain);
        settle();
        // Compares the whole list, so the listener must be new; coming here again with a used one
        // fails.
        ASSERT_EQ(listener->events(), Events{"ready"});
        encoder->start();
        settle();
    }

    std::shared_ptr<test::FakeAudioHost> host;
    std::shared_ptr<test::RecordingEncoderListener> listener = std::make_shared<test::RecordingEncoderListener>();
    std::shared_ptr<Encoder> encoder;
};

TEST_F(EncoderTest, OpusCapsAPacketAt120MsWhenPreparing) {
    const struct {
        std::int32_t frameSize, framesPerPacket, capped;
    } rows[] = {{60, 3, 2}, {20, 10, 6}, {60, 1, 1}, {5, 20, 20}, {40, 4, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.framesPerPacket << " x " << row.frameSize);
        attach(EncoderOpus::make(EncoderConfig::initWithFramesPerPacket(row.framesPerPacket, -1, 16000, row.frameSize)));
        EXPECT_EQ(encoder->framesPerPacket(), row.framesPerPacket) << "made directly, not capped yet";
        encoder->prepareAsync(0);
        // The cap is 120 / frame size, rounded down, and it only lowers: 20 ms gives 6, 40 ms
        // gives 3, while 20 frames of 5 ms make 100 ms and stay.
        EXPECT_EQ(encoder->framesPerPacket(), row.capped);
        // Byte 2 of the header carries the count, so it must follow the cap, or a decoder would be
        // told the wrong number of frames.
        EXPECT_EQ(encoder->getHeader()->at(2), row.capped);
        settle();
    }
}

TEST_F(EncoderTest, BlockSizesAndPacketDurations) {
    const struct {
        std::shared_ptr<Encoder> encoder;
        std::int32_t bufferSamples, packetMs;
    } rows[] = {
        {EncoderOpus::make(EncoderConfig::initWithFramesPerPacket(2, -1, 16000, 60)), 1920, 120},
        {EncoderOpus::make(EncoderConfig::initWithFramesPerPacket(3, -1, 8000, 20)), 480, 60},
        {EncoderSpeex::make(EncoderConfig::initWithFramesPerPacket(5, 0, 16000)), 1600, 100},
        {EncoderSpeex::make(), 1600, 200},
        {EncoderAmr::make(), 1600, 200},
    };
    // Samples are duration times rate, as in 120 ms at 16000 Hz = 1920. The Speex and Amr defaults
    // give 1600 samples in 200 ms, thus 8000 Hz. None of this needs a prepared encoder.
    for (const auto& row : rows) {
        SCOPED_TRACE(*row.encoder->getName());
        EXPECT_EQ(row.encoder->getBufferSampleCount(), row.bufferSamples);
        EXPECT_EQ(row.encoder->getPacketDuration(), row.packetMs);
    }
}

TEST_F(EncoderTest, TheGainIsLimitedAndRaisesTheLevel) {
    attach(EncoderSpeex::make());
    auto* speex = static_cast<EncoderSpeex*>(encoder.get());
    speex->setGain(55);
    EXPECT_EQ(speex->gainInternal(), 40);
    speex->setGain(-90);
    EXPECT_EQ(speex->gainInternal(), -40);
    speex->setGain(6);
    EXPECT_FLOAT_EQ(encoder->getLevel(), -94.0f) << "an idle recorder's -100 dB, plus the gain";
    prepareAndStart(6);
    // Four quarters, one whole packet, give the recorder sound to measure. The sine's peak of 6000
    // out of 32768 is about -15 dB, well above the -30 asked for.
    advanceQuarters(4);
    const float level = encoder->recorder()->level();
    EXPECT_GT(level, -30.0f);
    EXPECT_FLOAT_EQ(encoder->getLevel(), level + 6);
    encoder->stop();
    settle();
}

TEST_F(EncoderTest, EveryCodecGivesAPacketPerBlockAndOneForThePaddedLastBlock) {
    for (const CodecId codec : {kCodecOpus, kCodecSpeex, kCodecAmr}) {
        SCOPED_TRACE(codec);
        listener = std::make_shared<test::RecordingEncoderListener>();
        attach(CodecFactory().createEncoder(codec, 80));
        prepareAndStart();
        // Ten quarters are two and a half packets, so two are complete. After the stop the begun
        // third block is filled up, which brings the count to 3.
        advanceQuarters(10);
        EXPECT_EQ(listener->packets().size(), 2u);
        encoder->stop();
        settle();
        advanceQuarters(2);
        const auto events = listener->events();
        ASSERT_GE(events.size(), 5u);
        EXPECT_EQ(events.back(), "stop");
        const auto packets = listener->packets();
        // The last block: the quarter packet under way, then silence.
        EXPECT_EQ(packets.size(), 3u);
        const auto lengths = listener->lengths();
        for (std::size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(std::int32_t(packets[i].size()), lengths[i]);
    }
}

TEST_F(EncoderTest, AnOpenTheNativeEncoderRefusesIsACodecError) {
    // Opus accepts neither a 32000 Hz rate nor a 30 ms frame.
    const struct {
        EncoderConfig config;
        const char* line;
    } rows[] = {
        {EncoderConfig::initWithFramesPerPacket(1, -1, 32000, 20), "Failed to start encoder (opus) SR: 32000 FPP: 1 FS:20 BR:-1"},
        {EncoderConfig::initWithFramesPerPacket(2, 16000, 16000, 30), "Failed to start encoder (opus) SR: 16000 FPP: 2 FS:30 BR:16000"},
    };
    for (const auto& row : rows) {
        kit::log::Capture capture(kit::log::Error);
        listener = std::make_shared<test::RecordingEncoderListener>();
        attach(EncoderOpus::make(row.config));
        encoder->prepareAsync(0);
        EXPECT_EQ(listener->events(), Events{"codec error"}) << "on the preparing thread";
        EXPECT_TRUE(capture.contains(row.line)) << testing::PrintToString(capture.texts());
        settle();
        EXPECT_FALSE(encoder->recorder()->prepared());
        // 1280 bytes are 640 samples, a whole block at 32000 Hz and 20 ms, so in the first row the
        // size is no reason to drop it.
        encoder->onSetData(std::vector<std::uint8_t>(1280));
        EXPECT_EQ(listener->events(), Events{"codec error"}) << "blocks without an encoder are dropped";
    }
}

TEST_F(EncoderTest, AnAmrRateOtherThan8000IsRefusedByTheNativeEncoder) {
    attach(EncoderAmr::make());
    encoder->setSampleRate(16000);
    // The setter takes the rate as given; the refusal comes only when prepareAsync opens the
    // native encoder.
    EXPECT_EQ(encoder->sampleRate(), 16000);
    encoder->prepareAsync(0);
    EXPECT_EQ(listener->events(), Events{"codec error"});
}

TEST_F(EncoderTest, AnOpusPacketLongerThanTheUsualBufferStaysInItsOwn) {
    attach(EncoderOpus::make(EncoderConfig::initWithFramesPerPacket(2, 510000, 24000, 60)));
    encoder->prepareAsync(0);
    settle();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-30000, 30000);
    // 120 ms at 24000 Hz is 2880 samples, so 5760 bytes. Noise resists compression, and with the
    // high bitrate it drives up the packet size.
    std::vector<std::uint8_t> block(std::size_t(encoder->getBufferSampleCount()) * 2);
    auto* samples = reinterpret_cast<int16_t*>(block.data());
    std::size_t longest = 0;
    for (int i = 0; i < 4; ++i) {
        for (int s = 0; s < encoder->getBufferSampleCount(); ++s) samples[s] = static_cast<int16_t>(noise(random));
        encoder->onSetData(block);
    }
    for (const auto& packet : listener->packets()) longest = std::max(longest, packet.size());
    // The longest packet must outgrow 2048 bytes for the test to mean anything; 2 * 1277 = 2554 is
    // the upper bound.
    EXPECT_GT(longest, 2048u);
    EXPECT_LE(longest, 2u * 1277u);
}

TEST_F(EncoderTest, RecorderFailuresAreMicrophoneErrors) {
    kit::log::Capture capture(kit::log::Error);
    attach(EncoderSpeex::make());
    // Called without preparing; both kinds of failure reach the listener as the same report.
    encoder->onRecordInitError();
    encoder->onRecordError();
    EXPECT_EQ(listener->events(), (Events{"microphone error", "microphone error"}));
    EXPECT_TRUE(capture.contains("Failed to start recording"));
}

}  // namespace
}  // namespace tovik
