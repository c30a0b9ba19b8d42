// The codec factory: names, the rank table and the configuration's Opus settings.
#include "audio/CodecFactory.h"
#include "audio/EncoderOpus.h"
#include "config/TovikConfig.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Writes straight into the configuration that the factory reads. The values stay there after the
// test, so tests that depend on Opus settings call clearOpusSettings() first.
void configure(const nlohmann::json& values) {
    auto config = TovikConfig::get()->getConfig();
    for (const auto& [key, value] : values.items()) (*config)[key] = value;
}

// Removes the keys rather than writing defaults, so the factory's own fallback values are what
// gets tested.
void clearOpusSettings() {
    auto config = TovikConfig::get()->getConfig();
    for (const char* key : {"opusFramesPerPacket", "opusFrameSize", "opusSampleRate", "opusBitrate"}) config->erase(key);
}

TEST(CodecFactory, AnswersItsCodecsAndNamesOnlySingleOnes) {
    const CodecFactory factory;
    EXPECT_EQ(factory.getPreferredCodec(), kCodecOpus);
    // The identifiers are single bits, so the supported set is their sum: speex 1, amr 2 and opus
    // 4 give 7.
    EXPECT_EQ(factory.getSupportedCodecs(), 7);
    EXPECT_EQ(factory.getOfflineCodec(), kCodecAmr);
    EXPECT_EQ(factory.getCodecName(4), "opus");
    EXPECT_EQ(factory.getCodecName(1), "speex");
    EXPECT_EQ(factory.getCodecName(2), "amr");
}

TEST(CodecFactory, IdsThatNameNoCodecGiveNilWithTheirErrorLines) {
    const CodecFactory factory;
    // No bit, two bits at once (1 + 2), one bit outside the supported set, and a negative value
    // with every bit set.
    for (const CodecId id : {0, 3, 8, -1}) {
        kit::log::Capture capture(kit::log::Error);
        EXPECT_EQ(factory.getCodecName(id), std::nullopt);
        EXPECT_EQ(factory.createEncoder(id, 80), nullptr);
        EXPECT_EQ(factory.createEncoder(id, EncoderConfig{}), nullptr);
        EXPECT_EQ(factory.createDecoder(id), nullptr);
        // One error line per call, in call order. Both createEncoder() overloads write the same
        // text, hence the repeated line.
        const std::vector<std::string> lines = {fmt::format("[CF] getCodecName - Invalid codecId: {}", id),
                                                fmt::format("[CF] createEncoder - Invalid codecID: {}", id),
                                                fmt::format("[CF] createEncoder - Invalid codecID: {}", id),
                                                fmt::format("[CF] createDecoder - Invalid codecID: {}", id)};
        EXPECT_EQ(capture.texts(), lines);
    }
}

// One expected encoder. A frameSize of 0 stands for the codecs without that setting, and a bitrate
// of -1 is what Opus reports when none is configured.
struct RankRow {
    CodecId codec;
    std::int32_t rank;
    nlohmann::json configured;
    std::int32_t framesPerPacket, bitrate, sampleRate, frameSize;
};

TEST(CodecFactory, EncodersTakeTheRanksRowAndTheConfiguredOpusSettings) {
    // Speex at rank 60 gets the same settings as at rank 0, not those of its neighbours 40 and 80:
    // a rank without its own row falls to the lowest one. For Opus the rank changes only the
    // sample rate, and AMR ignores both the rank and the Opus settings. The cap works on whole
    // frames: 3 frames of 60 ms would be 180 ms, so 2 remain; 10 frames of 20 ms would be 200 ms,
    // so 6 remain.
    const RankRow rows[] = {
        {kCodecSpeex, 100, {}, 1, 40000, 32000, 0},
        {kCodecSpeex, 80, {}, 5, 40000, 16000, 0},
        {kCodecSpeex, 40, {}, 5, 30000, 16000, 0},
        {kCodecSpeex, 20, {}, 10, 18000, 16000, 0},
        {kCodecSpeex, 0, {}, 10, 12000, 8000, 0},
        {kCodecSpeex, 60, {}, 10, 12000, 8000, 0},
        {kCodecOpus, 40, {}, 1, -1, 16000, 60},
        {kCodecOpus, 100, {}, 1, -1, 24000, 60},
        {kCodecOpus, 0, {}, 1, -1, 8000, 60},
        {kCodecOpus, 80, {{"opusFramesPerPacket", 2}, {"opusFrameSize", 20}, {"opusBitrate", 24000}}, 2, 24000, 16000,
         20},
        // The class takes only 8, 16, 24 and 32 kHz: 12000 leaves the encoder's own default.
        {kCodecOpus, 80, {{"opusSampleRate", 12000}}, 1, -1, 8000, 60},
        {kCodecOpus, 80, {{"opusSampleRate", 32000}}, 1, -1, 32000, 60},
        // Outside 5..60 ms the configured frame gives the default.
        {kCodecOpus, 80, {{"opusFrameSize", 80}}, 1, -1, 16000, 60},
        // Capped to 120 ms at creation.
        {kCodecOpus, 80, {{"opusFramesPerPacket", 3}}, 2, -1, 16000, 60},
        {kCodecOpus, 80, {{"opusFramesPerPacket", 10}, {"opusFrameSize", 20}}, 6, -1, 16000, 20},
        {kCodecAmr, 100, {{"opusFramesPerPacket", 3}}, 10, 12200, 8000, 0},
        {kCodecAmr, 0, {}, 10, 12200, 8000, 0},
    };
    const CodecFactory factory;
    for (const RankRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "codec " << row.codec << " rank " << row.rank << " " << row.configured.dump());
        // Without this, the settings of one row would carry over into the next.
        clearOpusSettings();
        // An empty pair of braces in the table makes a null JSON value, meaning that nothing is
        // configured.
        if (!row.configured.is_null()) configure(row.configured);
        const auto encoder = factory.createEncoder(row.codec, row.rank);
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->getId(), row.codec);
        EXPECT_EQ(encoder->framesPerPacket(), row.framesPerPacket);
        EXPECT_EQ(encoder->bitrate(), row.bitrate);
        EXPECT_EQ(encoder->sampleRate(), row.sampleRate);
        EXPECT_EQ(encoder->frameSize(), row.frameSize);
    }
}

// The cap has to apply before anything describes the encoder; otherwise the header would announce
// 3 frames while packets carry 2.
TEST(CodecFactory, ACappedOpusEncoderAlreadySaysSoInItsHeaderAndDuration) {
    clearOpusSettings();
    configure({{"opusFramesPerPacket", 3}, {"opusFrameSize", 60}});
    const auto encoder = CodecFactory().createEncoder(kCodecOpus, 80);
    EXPECT_EQ(encoder->getPacketDuration(), 120);
    // The sample rate comes first with its low byte leading: 0x3E80 is 16000. The frames per
    // packet and the frame length in ms follow.
    EXPECT_EQ(encoder->getHeader(), (std::vector<std::uint8_t>{0x80, 0x3E, 2, 60}));
    EXPECT_EQ(encoder->saveConfig().framesPerPacket, 2);
}

TEST(CodecFactory, ASavedConfigRebuildsTheSameEncoderWhateverTheRank) {
    clearOpusSettings();
    configure({{"opusFramesPerPacket", 2}, {"opusFrameSize", 40}, {"opusBitrate", 20000}});
    const CodecFactory factory;
    for (const CodecId codec : {kCodecOpus, kCodecSpeex, kCodecAmr}) {
        SCOPED_TRACE(codec);
        const auto original = factory.createEncoder(codec, 100);
        const EncoderConfig saved = original->saveConfig();
        // The settings are removed between the two creations, so the rebuilt encoder can match
        // only through the saved config. They are put back at the end of the loop for the next
        // codec's original.
        clearOpusSettings();
        const auto rebuilt = factory.createEncoder(codec, saved);
        EXPECT_EQ(rebuilt->saveConfig(), saved);
        EXPECT_EQ(rebuilt->getHeader(), original->getHeader());
        EXPECT_EQ(rebuilt->getPacketDuration(), original->getPacketDuration());
        configure({{"opusFramesPerPacket", 2}, {"opusFrameSize", 40}, {"opusBitrate", 20000}});
    }
}

TEST(CodecFactory, EachCodecSavesOnlyItsOwnSubset) {
    clearOpusSettings();
    const CodecFactory factory;
    // AMR saves no sample rate and Speex no frame size; only Opus fills all four values.
    EXPECT_EQ(factory.createEncoder(kCodecAmr, 80)->saveConfig(), EncoderConfig::initWithFramesPerPacket(10, 12200));
    EXPECT_EQ(factory.createEncoder(kCodecSpeex, 80)->saveConfig(),
              EncoderConfig::initWithFramesPerPacket(5, 40000, 16000));
    EXPECT_EQ(factory.createEncoder(kCodecOpus, 80)->saveConfig(),
              EncoderConfig::initWithFramesPerPacket(1, -1, 16000, 60));
    // A refused rate in a config leaves the encoder's default.
    EXPECT_EQ(factory.createEncoder(kCodecSpeex, EncoderConfig::initWithFramesPerPacket(4, 9000, 24000))->sampleRate(),
              8000);
}

}  // namespace
}  // namespace tovik
