#pragma once

#include "audio/NativeDecoder.h"

namespace tovik {

// Plays an AMR-NB stream, which carries no header: the owner gives the packet
// duration before preparing. Its missing packet is a packet of "no data" frames,
// which the native decoder conceals like any other.
class DecoderAmr : public NativeDecoder {
public:
    static std::shared_ptr<DecoderAmr> make();

    CodecId getId() const override { return kCodecAmr; }
    std::string getName() const override { return "amr"; }
    // 20 ms frames.
    void setPacketDuration(std::int32_t ms) override { setFramesPerPacket(ms / 20); }
    // framesPerPacket bytes of 0x7C; nullptr before setPacketDuration.
    PacketData getMissingPacket() override;
    void prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) override;

    PcmData onGetData() override;

protected:
    std::int32_t openNative(const std::vector<std::uint8_t>& header, std::int32_t gain) override;
    StreamParameters readStreamParameters() override;

private:
    DecoderAmr();
};

}  // namespace tovik
