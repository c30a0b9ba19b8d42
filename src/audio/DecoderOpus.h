#pragma once

#include "audio/NativeDecoder.h"

namespace tovik {

// Plays an Opus stream. The native decoder works one packet behind: the first
// packet gives nothing, a missing one gives the held packet's audio and lets the
// next repair the gap from its redundancy, and the end flushes the held packet.
// Losses before the first real packet are skipped.
class DecoderOpus : public NativeDecoder {
public:
    static std::shared_ptr<DecoderOpus> make();

    CodecId getId() const override { return kCodecOpus; }
    std::string getName() const override { return "opus"; }
    // Sent to the native decoder at once when it changes.
    void setGain(std::int32_t gain) override;
    std::int32_t frameSize() const { return frameSize_.load(); }

    PcmData onGetData() override;

protected:
    PcmData concealMissing() override { return decodeMissing(); }
    std::int32_t openNative(const std::vector<std::uint8_t>& header, std::int32_t gain) override;
    void onOpenFailed(std::int32_t id, const std::vector<std::uint8_t>& header) override;
    StreamParameters readStreamParameters() override;

private:
    DecoderOpus();
    PcmData decodePacket(const PcmData& packet);
    PcmData decodeMissing();

    std::atomic<std::int32_t> frameSize_{0};
    // Real packets given to the native decoder; on the player's queue.
    std::int32_t counter_ = 0;
    // The end-of-stream flush is done; on the player's queue.
    bool decodedLastPacket_ = false;
};

}  // namespace tovik
