/*
 * Builds encoders and decoders from a codec id and gives each its starting parameters. A saved
 * config, when present, supplies an encoder's parameters directly; otherwise Speex takes them from
 * the rank table, AMR uses fixed values and Opus asks the configuration, passing a default along.
 * An id that names no single codec is logged and gives an empty result, which callers have to
 * check for.
 */
#include "audio/CodecFactory.h"

#include "audio/CodecRankTable.h"
#include "audio/DecoderAmr.h"
#include "audio/DecoderOpus.h"
#include "audio/DecoderSpeex.h"
#include "audio/EncoderAmr.h"
#include "audio/EncoderOpus.h"
#include "audio/EncoderSpeex.h"
#include "config/TovikConfig.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// Rank 100, for example, gives 1 frame per packet, 40000 bit/s and 32000 Hz, while a rank without
// a row gives 10, 12000 and 8000.
std::shared_ptr<EncoderSpeex> speexEncoder(std::int32_t rank) {
    auto encoder = EncoderSpeex::make();
    encoder->setFramesPerPacket(CodecFactory::getSpeexFramesPerPacket(rank));
    encoder->setBitrate(CodecFactory::getSpeexBitrate(rank));
    encoder->setSampleRate(CodecFactory::getSpeexSampleRate(rank));
    return encoder;
}

// With nothing configured, rank 40 gives 1 frame per packet, frame size 60, 16000 Hz and bitrate
// -1; another rank can change only the sample rate.
std::shared_ptr<EncoderOpus> opusEncoder(std::int32_t rank) {
    auto encoder = EncoderOpus::make();
    encoder->setFramesPerPacket(CodecFactory::getOpusFramesPerPacket(rank));
    encoder->setFrameSize(CodecFactory::getOpusFrameSize(rank));
    encoder->setSampleRate(CodecFactory::getOpusSampleRate(rank));
    encoder->setBitrate(CodecFactory::getOpusBitrate(rank));
    return encoder;
}

// Takes no rank: every connection gets 10 frames per packet at 12200 bit/s.
std::shared_ptr<EncoderAmr> amrEncoder() {
    auto encoder = EncoderAmr::make();
    encoder->setFramesPerPacket(CodecFactory::getAmrFramesPerPacket());
    encoder->setBitrate(CodecFactory::getAmrBitrate());
    return encoder;
}

}  // namespace

std::optional<std::string> CodecFactory::getCodecName(CodecId codecId) const {
    switch (codecId) {
        case kCodecSpeex: return TovikProtocol::codecSpeex();
        case kCodecAmr: return TovikProtocol::codecAmr();
        case kCodecOpus: return TovikProtocol::codecOpus();
        default: TLOG_ERROR("[CF] getCodecName - Invalid codecId: {}", codecId); return std::nullopt;
    }
}

std::shared_ptr<Encoder> CodecFactory::createEncoder(CodecId codecId, std::int32_t rank) const {
    return createEncoder(codecId, rank, std::nullopt);
}

// The 0 is only a filler, since the rank is not read once a config is given.
std::shared_ptr<Encoder> CodecFactory::createEncoder(CodecId codecId, const EncoderConfig& config) const {
    return createEncoder(codecId, 0, config);
}

// Both shorter overloads end here, so the Opus cap applies to saved configs as well as to rank
// parameters.
std::shared_ptr<Encoder> CodecFactory::createEncoder(CodecId codecId, std::int32_t rank,
                                                     const std::optional<EncoderConfig>& config) const {
    switch (codecId) {
        case kCodecSpeex: return config ? EncoderSpeex::make(*config) : speexEncoder(rank);
        case kCodecOpus: {
            auto encoder = config ? EncoderOpus::make(*config) : opusEncoder(rank);
            // Capped once all four parameters are in place, so that the header, the
            // packet duration and a saved config already agree with the opened encoder.
            encoder->capPacketDuration();
            return encoder;
        }
        case kCodecAmr: return config ? EncoderAmr::make(*config) : amrEncoder();
        default: TLOG_ERROR("[CF] createEncoder - Invalid codecID: {}", codecId); return nullptr;
    }
}

std::shared_ptr<Decoder> CodecFactory::createDecoder(CodecId codecId) const {
    std::shared_ptr<Decoder> decoder;
    switch (codecId) {
        case kCodecSpeex: decoder = DecoderSpeex::make(); break;
        case kCodecOpus: decoder = DecoderOpus::make(); break;
        case kCodecAmr: decoder = DecoderAmr::make(); break;
        // Returning here keeps the volume call below from running on a null decoder.
        default: TLOG_ERROR("[CF] createDecoder - Invalid codecID: {}", codecId); return nullptr;
    }
    decoder->setVolume(getAudioVolume());
    return decoder;
}

std::int32_t CodecFactory::getSpeexFramesPerPacket(std::int32_t rank) {
    return CodecRankTable::forRank(rank).speexFramesPerPacket;
}
std::int32_t CodecFactory::getSpeexBitrate(std::int32_t rank) { return CodecRankTable::forRank(rank).speexBitrate; }
std::int32_t CodecFactory::getSpeexSampleRate(std::int32_t rank) {
    return CodecRankTable::forRank(rank).speexSampleRate;
}

// The parameter is unnamed because the rank has no influence; it keeps the signature in line with
// the Speex getters.
std::int32_t CodecFactory::getOpusFramesPerPacket(std::int32_t) { return TovikConfig::get()->opusFramesPerPacket(1); }
std::int32_t CodecFactory::getOpusFrameSize(std::int32_t) { return TovikConfig::get()->opusFrameSize(60); }
std::int32_t CodecFactory::getOpusSampleRate(std::int32_t rank) {
    // The rank supplies only the fallback: rank 100 gives 24000 Hz unless a rate is configured,
    // which then wins for every rank.
    return TovikConfig::get()->opusSampleRate(CodecRankTable::forRank(rank).opusSampleRate);
}
std::int32_t CodecFactory::getOpusBitrate(std::int32_t) { return TovikConfig::get()->opusBitrate(-1); }

}  // namespace tovik
