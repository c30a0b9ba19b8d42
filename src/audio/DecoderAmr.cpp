#include "audio/DecoderAmr.h"

#include "audio/AmrCodec.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

// Ten frames of 160 samples.
constexpr std::size_t kOutSamples = 1600;
// The header byte of an AMR frame without data.
constexpr std::uint8_t kNoDataFrame = 0x7C;

}  // namespace

DecoderAmr::DecoderAmr() : NativeDecoder(kOutSamples, amrDecoderClose) {}

std::shared_ptr<DecoderAmr> DecoderAmr::make() { return attached(new DecoderAmr()); }

PacketData DecoderAmr::getMissingPacket() {
    if (framesPerPacket() < 1) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(static_cast<std::size_t>(framesPerPacket()), kNoDataFrame);
}

void DecoderAmr::prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) {
    TLOG_INFO("[Amr]Executing prepareAsync");
    if (framesPerPacket() < 1) {
        TLOG_ERROR("DecoderAmr invalid state. Call setPacketDuration before prepareAsync!");
        tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderError(context); });
        return;
    }
    NativeDecoder::prepareAsync(header, gain);
}

std::int32_t DecoderAmr::openNative(const std::vector<std::uint8_t>&, std::int32_t gain) { return amrDecoderOpen(gain); }

NativeDecoder::StreamParameters DecoderAmr::readStreamParameters() {
    return {amrDecoderSampleRate(decoderId), 20 * framesPerPacket()};
}

PcmData DecoderAmr::onGetData() {
    if (!started()) return nullptr;
    const auto listener = this->listener();
    PacketData item = listener ? listener->onDecoderData(context()) : nullptr;
    if (!item) return nullptr;
    if (item == Player::stopCookie()) return item;
    if (item->empty()) return nullptr;
    std::lock_guard lock(decoderSync);
    const std::int32_t samples =
        amrDecoderDecode(decoderId, item->data(), static_cast<std::int32_t>(item->size()), outBuffer.data(), gainDb);
    return samples < 1 ? nullptr : samplesOut(samples);
}

}  // namespace tovik
