#include "audio/DecoderOpus.h"

#include "audio/OpusCodec.h"
#include "foundation/StringHelper.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <exception>

namespace tovik {
namespace {

constexpr std::size_t kOutSamples = 6400;

}  // namespace

DecoderOpus::DecoderOpus() : NativeDecoder(kOutSamples, opusDecoderClose) {}

std::shared_ptr<DecoderOpus> DecoderOpus::make() { return attached(new DecoderOpus()); }

std::int32_t DecoderOpus::openNative(const std::vector<std::uint8_t>& header, std::int32_t) {
    return opusDecoderOpen(header.data(), static_cast<std::int32_t>(header.size()));
}

void DecoderOpus::onOpenFailed(std::int32_t id, const std::vector<std::uint8_t>& header) {
    TLOG_ERROR("Opus Bad decoder ID: {}, header: {}", id, StringHelper::fromUtf8(header).value_or(""));
}

NativeDecoder::StreamParameters DecoderOpus::readStreamParameters() {
    opusDecoderSetGain(decoderId, gainDb);
    const std::int32_t sampleRate = opusDecoderSampleRate(decoderId);
    setFramesPerPacket(opusDecoderFramesPerPacket(decoderId));
    frameSize_.store(opusDecoderFrameSize(decoderId));
    return {sampleRate, frameSize() * framesPerPacket()};
}

void DecoderOpus::setGain(std::int32_t gain) {
    std::lock_guard lock(decoderSync);
    const std::int32_t limited = std::clamp(gain, -40, 40);
    if (limited == gainDb) return;
    gainDb = limited;
    if (decoderId > 0) opusDecoderSetGain(decoderId, gainDb);
}

PcmData DecoderOpus::onGetData() {
    while (true) {
        if (!started()) return nullptr;
        const auto listener = this->listener();
        PacketData item = listener ? listener->onDecoderData(context()) : nullptr;
        if (!item) return nullptr;
        if (item == Player::stopCookie()) {
            if (!decodedLastPacket_) {
                decodedLastPacket_ = true;
                if (auto last = decodeMissing()) return last;
            }
            return Player::stopCookie();
        }
        if (item->empty()) return nullptr;
        if (item == sharedMissingPacket()) {
            if (counter_ > 0) return decodeMissing();
            continue;  // nothing to conceal before the first real packet
        }
        if (!started()) return nullptr;
        ++counter_;
        return decodePacket(item);
    }
}

PcmData DecoderOpus::decodePacket(const PcmData& packet) {
    try {
        std::lock_guard lock(decoderSync);
        if (decoderId < 1) return nullptr;
        const std::int32_t samples =
            opusDecoderDecode(decoderId, packet->data(), static_cast<std::int32_t>(packet->size()), outBuffer.data());
        return samples < 1 ? nullptr : samplesOut(samples);
    } catch (const std::exception&) {
        tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderError(context); });
        return nullptr;
    }
}

PcmData DecoderOpus::decodeMissing() {
    try {
        std::lock_guard lock(decoderSync);
        if (decoderId < 1) return nullptr;
        const std::int32_t samples = opusDecoderDecode(decoderId, nullptr, 0, outBuffer.data());
        return samples < 1 ? nullptr : samplesOut(samples);
    } catch (const std::exception&) {
        tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderError(context); });
        return nullptr;
    }
}

}  // namespace tovik
