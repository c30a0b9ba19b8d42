// The decoders pulled directly, as their player pulls them, from a scripted listener.
#include "CodecListeners.h"
#include "audio/AmrCodec.h"
#include "audio/CodecFactory.h"
#include "audio/DecoderAmr.h"
#include "audio/DecoderOpus.h"
#include "audio/DecoderSpeex.h"
#include "audio/OpusCodec.h"
#include "audio/SpeexCodec.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tovik {
namespace {

using test::packetOf;
using Events = std::vector<std::string>;

// The from argument shifts the start, so a tone cut into packets keeps its phase: with 320 samples
// a packet, the one at index 2 starts at sample 640.
std::vector<int16_t> tone(std::size_t count, double hz, double rate, std::size_t from = 0) {
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * double(from + i) / rate));
    return samples;
}

// Packets of 20 ms frames of a tone.
std::vector<PacketData> encodedTone(std::int32_t (*encode)(std::int32_t, const std::int16_t*, std::int32_t, std::uint8_t*,
                                                           std::int32_t),
                                    std::int32_t handle, std::size_t packetSamples, int count, double rate) {
    std::vector<PacketData> packets;
    std::vector<std::uint8_t> out(8192);
    for (int i = 0; i < count; ++i) {
        const auto pcm = tone(packetSamples, 440, rate, packetSamples * std::size_t(i));
        const std::int32_t length = encode(handle, pcm.data(), std::int32_t(packetSamples), out.data(), 0);
        EXPECT_GT(length, 0);
        // A failed encode gives an empty packet instead of a reversed range; EXPECT_GT has
        // reported it but lets the loop go on.
        packets.push_back(packetOf({out.begin(), out.begin() + std::max(length, 0)}));
    }
    return packets;
}

// PCM comes as bytes, two to a sample: 640 bytes count as 320. Null counts as 0, so a missing
// answer fails the comparison rather than crashing.
std::size_t samplesIn(const PcmData& data) { return data ? data->size() / 2 : 0; }

// Holds one decoder and its listener. A test attaches the decoder, sets what it needs, prepares it
// and scripts the listener; then it calls onGetData itself, in the player's place, so the pulls
// happen on the test thread.
class DecoderTest : public test::ManualClockTest {
protected:
    void attach(const std::shared_ptr<Decoder>& made) {
        decoder = made;
        decoder->setListener(listener);
        decoder->setContext(context);
    }
    // Prepares, waits until the player is ready and primed, then opens the script.
    void prepare(const std::vector<std::uint8_t>& header, std::int32_t gain = 0) {
        decoder->prepareAsync(header, gain);
        // Waits for a first report of either kind; the next line then tells ready from error. A
        // failing ASSERT leaves only this helper, with the listener still closed, so the test runs
        // on and gets nothing from its script.
        ASSERT_TRUE(test::eventually([&] { return !listener->events().empty(); })) << "no report";
        ASSERT_EQ(listener->events(), Events{"ready"});
        // The player reports ready before its three priming fills run on its queue;
        // a synchronous read there returns only after them, so that they take
        // nothing from the script. The queue is never started, so nothing else pulls.
        ASSERT_TRUE(decoder->player()->prepared());
        listener->open();
    }

    std::shared_ptr<test::ScriptedDecoderListener> listener = std::make_shared<test::ScriptedDecoderListener>();
    // Compared by pointer, so the listener must get this very object back; the 7 is never looked
    // at.
    std::shared_ptr<int> context = std::make_shared<int>(7);
    // Declared last, so the fixture lets go of the decoder before the listener and context it was
    // given.
    std::shared_ptr<Decoder> decoder;
};

// 16 kHz, one 20 ms frame a packet: 320 samples.
class OpusDecoderTest : public DecoderTest {
protected:
    // Encodes before preparing, and ends with the script open and asked() at 0, so a test's first
    // onGetData meets its own first item.
    void SetUp() override {
        DecoderTest::SetUp();
        const std::int32_t encoder = opusEncoderOpen(16000, 1, 20, 0, 0);
        packets = encodedTone(opusEncoderEncode, encoder, 320, 4, 16000);
        std::vector<std::uint8_t> rest(8192);
        opusEncoderClose(encoder, rest.data());
        header.resize(4);
        opusWriteCodecHeader(16000, 1, 20, header.data());
        attach(DecoderOpus::make());
        prepare(header);
    }
    std::vector<std::uint8_t> header;
    std::vector<PacketData> packets;
};

TEST_F(OpusDecoderTest, DecodesOnePacketBehindAndFlushesTheLastBeforeTheStopCookie) {
    // Once over, the message keeps answering the stop cookie.
    listener->script({packets[0], packets[1], packets[2]}, Player::stopCookie());
    EXPECT_EQ(decoder->onGetData(), nullptr) << "the first packet is held";
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    // Three packets take six pulls here: hold 0, play 0, play 1, flush 2, cookie, cookie. The
    // flush uses up a call for which the listener had already given the cookie, so the listener
    // must be able to give it again.
    const PcmData flushed = decoder->onGetData();
    EXPECT_EQ(samplesIn(flushed), 320u) << "the stop cookie first yields the held packet";
    EXPECT_NE(flushed, Player::stopCookie());
    EXPECT_EQ(decoder->onGetData(), Player::stopCookie());
    EXPECT_EQ(decoder->onGetData(), Player::stopCookie()) << "the flush is made once";
    EXPECT_EQ(listener->asked(), 6);
    EXPECT_EQ(listener->lastContext(), context);
}

TEST_F(OpusDecoderTest, SkipsMarkersBeforeTheFirstPacketWithinOneCall) {
    // Nothing has been decoded yet, so there is no audio to conceal from; the call returns null
    // only because the first packet is held.
    listener->script({decoder->getMissingPacket(), decoder->getMissingPacket(), packets[0], packets[1]});
    EXPECT_EQ(decoder->onGetData(), nullptr);
    EXPECT_EQ(listener->asked(), 3) << "both markers and the first packet in one call";
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
}

TEST_F(OpusDecoderTest, ConcealsALossAfterTheFirstPacketAndRepairsItWithTheNext) {
    // packets[2] is left out and the marker takes its place, so packets[3] follows a true gap. The
    // results run one behind: the marker's call gives packet 1, and the call for packet 3 gives
    // the audio for the gap.
    listener->script({packets[0], packets[1], decoder->getMissingPacket(), packets[3]});
    EXPECT_EQ(decoder->onGetData(), nullptr);
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u) << "the marker gives the held packet's audio";
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u) << "the next packet decodes, repairing the gap";
}

// The player conceals a packet that did not come in time; a lost one the listener
// marks is concealed within the stream, where the listener has moved on already.
TEST_F(OpusDecoderTest, OnlyThePlayersConcealmentOfALatePacketTellsTheListenerToMoveOn) {
    listener->script({packets[0], packets[1], decoder->getMissingPacket(), packets[3]});
    decoder->onGetData();
    decoder->onGetData();
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    EXPECT_EQ(listener->events(), Events{"ready"}) << "a marked loss";
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    // The script is used up and answers null, as a listener does when a packet is late; the
    // concealment is then asked for by hand.
    EXPECT_EQ(decoder->onGetData(), nullptr) << "the next packet is late";
    EXPECT_EQ(samplesIn(decoder->onGetPLCData()), 320u);
    EXPECT_EQ(listener->events(), (Events{"ready", "concealed"}));
    EXPECT_EQ(listener->lastContext(), context);
}

TEST_F(OpusDecoderTest, AMarkerThatIsOnlyEqualInBytesIsAPacket) {
    // One byte of 0, but not the marker object: decoded as the first packet rather
    // than skipped for the next one within the same call.
    listener->script({packetOf({0}), packets[0]});
    decoder->onGetData();
    // Skipping it would have led on to packets[0] and a count of 2.
    EXPECT_EQ(listener->asked(), 1);
}

TEST_F(OpusDecoderTest, PassesNilOnAndAsksAgainNextTime) {
    listener->script({}, nullptr);
    EXPECT_EQ(decoder->onGetData(), nullptr);
    EXPECT_EQ(decoder->onGetData(), nullptr);
    EXPECT_EQ(listener->asked(), 2);
    // A packet of no bytes is not null, so it reaches the decoder as data and tests a separate
    // case.
    listener->script({packetOf({})});
    EXPECT_EQ(decoder->onGetData(), nullptr) << "empty data";
}

TEST_F(OpusDecoderTest, AfterStopNothingIsAsked) {
    listener->script({packets[0], packets[1]});
    decoder->stop();
    EXPECT_FALSE(decoder->started());
    // The script still holds two packets, so the null comes from the stopped decoder, and asked()
    // shows that the listener was not reached.
    EXPECT_EQ(decoder->onGetData(), nullptr);
    EXPECT_EQ(listener->asked(), 0);
}

TEST_F(OpusDecoderTest, GainIsLimited) {
    // The gain calls are made on the concrete type; the cast is unchecked and relies on SetUp
    // having made a DecoderOpus.
    auto* opus = static_cast<DecoderOpus*>(decoder.get());
    opus->setGain(50);
    EXPECT_EQ(opus->gain(), 40);
    opus->setGain(-90);
    EXPECT_EQ(opus->gain(), -40);
    EXPECT_EQ(opus->framesPerPacket(), 1);
    EXPECT_EQ(opus->frameSize(), 20);
}

TEST_F(DecoderTest, OpusRefusesABadHeaderWithItsLogLine) {
    // Must exist before prepareAsync, whose error is logged during the call. The test uses the
    // plain fixture, because OpusDecoderTest has already prepared its decoder with a valid header.
    kit::log::Capture capture(kit::log::Error);
    attach(DecoderOpus::make());
    const std::vector<std::uint8_t> header{'b', 'a', 'd'};
    decoder->prepareAsync(header, 0);
    EXPECT_EQ(listener->events(), Events{"error"}) << "reported on the preparing thread";
    EXPECT_EQ(listener->lastContext(), context);
    EXPECT_TRUE(capture.contains("Opus Bad decoder ID: 0, header: bad")) << testing::PrintToString(capture.texts());
    EXPECT_TRUE(decoder->started());
    EXPECT_FALSE(decoder->player()->prepared());
}

TEST_F(DecoderTest, SpeexConcealsOneWholePacketForAMarker) {
    const std::int32_t encoder = speexEncoderOpen(8000, 2, 0, 0);
    const auto packets = encodedTone(speexEncoderEncode, encoder, 320, 2, 8000);
    std::vector<std::uint8_t> rest(2048);
    speexEncoderClose(encoder, rest.data());
    std::vector<std::uint8_t> header(SpeexCodecHeader::kLength);
    header.resize(std::size_t(speexWriteCodecHeader(8000, 2, header.data())));
    attach(DecoderSpeex::make());
    prepare(header);

    listener->script({packets[0], decoder->getMissingPacket(), packets[1], Player::stopCookie()});
    // Two 160-sample frames come out at once; Speex holds no packet back, which is why the stop
    // cookie later passes straight through.
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u) << "two frames of concealment";
    EXPECT_EQ(samplesIn(decoder->onGetData()), 320u);
    EXPECT_EQ(decoder->onGetData(), Player::stopCookie()) << "no flush";
}

TEST_F(DecoderTest, AmrTakesItsFramesFromThePacketDuration) {
    attach(DecoderAmr::make());
    // The marker's size depends on the duration, so there is none until that is set: 200 ms is ten
    // 20 ms frames, one byte each. In 0x7C, bits 3 to 6 give type 15, no data.
    EXPECT_EQ(decoder->getMissingPacket(), nullptr);
    decoder->setPacketDuration(200);
    const PacketData marker = decoder->getMissingPacket();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(*marker, std::vector<std::uint8_t>(10, 0x7C));
    prepare({});
    listener->script({marker, Player::stopCookie()});
    EXPECT_EQ(samplesIn(decoder->onGetData()), 1600u) << "ten no-data frames, concealed";
    EXPECT_EQ(decoder->onGetData(), Player::stopCookie());
}

TEST_F(DecoderTest, AmrPreparedBeforeItsPacketDurationFails) {
    kit::log::Capture capture(kit::log::Error);
    attach(DecoderAmr::make());
    decoder->prepareAsync({}, 0);
    // The error comes before prepareAsync returns, so nothing has to be waited for.
    EXPECT_EQ(listener->events(), Events{"error"});
    EXPECT_TRUE(capture.contains("DecoderAmr invalid state. Call setPacketDuration before prepareAsync!"));
    EXPECT_FALSE(decoder->player()->prepared());
}

TEST_F(DecoderTest, TheFactoryMakesEachDecoderAtFullVolume) {
    const CodecFactory factory;
    for (const auto& [id, name] : std::vector<std::pair<CodecId, std::string>>{{1, "speex"}, {2, "amr"}, {4, "opus"}}) {
        const auto made = factory.createDecoder(id);
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(made->getId(), id);
        EXPECT_EQ(made->getName(), name);
        EXPECT_EQ(made->volume(), 100);
        EXPECT_FALSE(made->started());
    }
}

TEST_F(DecoderTest, ThePlayersReportsReachTheListenerWithTheContext) {
    attach(DecoderSpeex::make());
    // The decoder is never prepared here: passing on a report needs only the listener and the
    // context.
    decoder->onPlaybackStart();
    decoder->onPlaybackEnd();
    decoder->onPlaybackError();
    decoder->onPlayerPlaybackError();
    EXPECT_EQ(listener->events(), (Events{"start", "stop", "error", "player error"}));
    EXPECT_EQ(listener->lastContext(), context);
    EXPECT_EQ(decoder->getMissingPacket(), Decoder::sharedMissingPacket()) << "one marker for the process";
}

}  // namespace
}  // namespace tovik
