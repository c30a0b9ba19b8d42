#include "audio/DecoderSpeex.h"

#include "audio/SpeexCodec.h"
#include "kit/log/Log.h"

namespace tovik {

DecoderSpeex::DecoderSpeex() : NativeDecoder(SpeexCodecHeader::kMaxPacketSamples, speexDecoderClose) {}

std::shared_ptr<DecoderSpeex> DecoderSpeex::make() { return attached(new DecoderSpeex()); }

void DecoderSpeex::prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) {
    TLOG_INFO("[Speex] Executing prepareAsync");
    NativeDecoder::prepareAsync(header, gain);
}

std::int32_t DecoderSpeex::openNative(const std::vector<std::uint8_t>& header, std::int32_t gain) {
    return speexDecoderOpen(header.data(), static_cast<std::int32_t>(header.size()), gain);
}

NativeDecoder::StreamParameters DecoderSpeex::readStreamParameters() {
    setFramesPerPacket(speexDecoderFramesPerPacket(decoderId));
    return {speexDecoderSampleRate(decoderId), 20 * framesPerPacket()};
}

PcmData DecoderSpeex::onGetData() {
    if (!started()) return nullptr;
    const auto listener = this->listener();
    PacketData item = listener ? listener->onDecoderData(context()) : nullptr;
    if (!item) return nullptr;
    if (item == Player::stopCookie()) return item;
    if (item->empty()) return nullptr;
    if (item == sharedMissingPacket()) return decode(nullptr);
    return decode(item);
}

PcmData DecoderSpeex::decode(const PcmData& packet) {
    std::lock_guard lock(decoderSync);
    if (decoderId < 1) return nullptr;
    const std::int32_t samples =
        speexDecoderDecode(decoderId, packet ? packet->data() : nullptr,
                           packet ? static_cast<std::int32_t>(packet->size()) : 0, outBuffer.data(), gainDb);
    return samples < 1 ? nullptr : samplesOut(samples);
}

}  // namespace tovik
