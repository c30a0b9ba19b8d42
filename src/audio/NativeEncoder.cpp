/*
 * Runs a recording through a native encoder. prepareAsync opens the instance and then prepares the
 * recorder, onSetData turns each block into a packet for the listener, and onRecordEnd closes the
 * instance and delivers what closing still yields. The packet buffer is reused, so a packet is
 * copied out of it under encoderSync and delivered after the lock is released.
 */
#include "audio/NativeEncoder.h"

#include <algorithm>

namespace tovik {

NativeEncoder::~NativeEncoder() {
    // A recording dropped before its end leaves the instance open.
    std::lock_guard lock(encoderSync);
    // Closing can write a last packet, so it is given the buffer even though the result is dropped
    // here.
    if (encoderId_ >= 1) entryPoints_.close(encoderId_, packet_.data());
}

void NativeEncoder::prepareAsync(std::int32_t gain) {
    // Stored before the opening, because openNative gets no gain argument and has to read the
    // clamped value.
    setGain(gain);
    beforeOpen();
    {
        std::lock_guard lock(encoderSync);
        encoderId_ = openNative();
        packet_.resize(packetBufferSize());
        if (encoderId_ < 1) {
            onOpenFailed();
            if (auto target = listener()) target->onEncoderErrorCodecImplementation();
            return;
        }
    }
    recorder()->prepareWithChannels(1, sampleRate(), getBufferSampleCount());
}

void NativeEncoder::start() {
    Encoder::start();
    recorder()->record();
}

void NativeEncoder::stop() {
    recorder()->stop();
    Encoder::stop();
}

void NativeEncoder::setGain(std::int32_t gain) { gainInternal_.store(std::clamp(gain, -40, 40)); }

float NativeEncoder::getLevel() { return recorder()->level() + static_cast<float>(gainInternal()); }

void NativeEncoder::onSetData(const std::vector<std::uint8_t>& data) {
    PacketData packet;
    std::int32_t length = 0;
    {
        std::lock_guard lock(encoderSync);
        // A block that comes after the recording's end or a failed open is dropped without an
        // error.
        if (encoderId_ < 1) return;
        // Half as many samples as bytes: 1920 bytes are 960 samples. A result below 1 is reported
        // as an error further down, so each block is expected to complete a packet.
        length = entryPoints_.encode(encoderId_, reinterpret_cast<const std::int16_t*>(data.data()),
                              static_cast<std::int32_t>(data.size() / 2), packet_.data(), gainInternal());
        if (length >= 1) packet = std::make_shared<const std::vector<std::uint8_t>>(packet_.begin(), packet_.begin() + length);
    }
    const auto target = listener();
    if (!target) return;
    if (length < 1)
        target->onEncoderErrorCodecImplementation();
    else
        target->onEncoderData(packet, length);
}

void NativeEncoder::onRecordEnd() {
    PacketData packet;
    std::int32_t length = 0;
    {
        std::lock_guard lock(encoderSync);
        if (encoderId_ >= 1) {
            length = entryPoints_.close(encoderId_, packet_.data());
            // With the handle cleared, later blocks and the destructor leave the closed instance
            // alone.
            encoderId_ = 0;
            if (length > 0)
                packet = std::make_shared<const std::vector<std::uint8_t>>(packet_.begin(), packet_.begin() + length);
        }
    }
    if (length > 0)
        if (auto target = listener()) target->onEncoderData(packet, length);
    Encoder::onRecordEnd();
}

}  // namespace tovik
