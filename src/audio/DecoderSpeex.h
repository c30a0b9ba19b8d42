#pragma once

#include "audio/NativeDecoder.h"

namespace tovik {

// Plays a Speex stream; a missing packet becomes one packet of Speex concealment.
class DecoderSpeex : public NativeDecoder {
public:
    static std::shared_ptr<DecoderSpeex> make();

    CodecId getId() const override { return kCodecSpeex; }
    std::string getName() const override { return "speex"; }
    void prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) override;

    PcmData onGetData() override;

protected:
    PcmData concealMissing() override { return decode(nullptr); }
    std::int32_t openNative(const std::vector<std::uint8_t>& header, std::int32_t gain) override;
    StreamParameters readStreamParameters() override;

private:
    DecoderSpeex();
    // packet nullptr: concealment.
    PcmData decode(const PcmData& packet);
};

}  // namespace tovik
