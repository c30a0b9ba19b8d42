#pragma once

#include "audio/Encoder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik {

// What the three codec encoders share: the record gain, the handle of the native
// encoder instance and the lock that every native call on it is made under; opening
// on prepare, one packet per block, the last packet at the end of the recording.
// The codecs supply the native entry points and their packet buffer's size.
class NativeEncoder : public Encoder {
public:
    void prepareAsync(std::int32_t gain) override;
    void start() override;
    void stop() override;
    void setGain(std::int32_t gain) override;
    float getLevel() override;
    std::int32_t gainInternal() const { return gainInternal_.load(); }

    void onSetData(const std::vector<std::uint8_t>& data) override;
    void onRecordEnd() override;

protected:
    // The entry points every codec has in this form.
    struct EntryPoints {
        std::int32_t (*encode)(std::int32_t handle, const std::int16_t* pcm, std::int32_t sampleCount,
                               std::uint8_t* out, std::int32_t gainDb);
        std::int32_t (*close)(std::int32_t handle, std::uint8_t* out);
    };
    explicit NativeEncoder(EntryPoints entryPoints) : entryPoints_(entryPoints) {}
    ~NativeEncoder() override;

    // Called before opening, with the parameters that will be used.
    virtual void beforeOpen() {}
    virtual void onOpenFailed() {}
    // The native handle for the current parameters and gain, 0 on failure.
    virtual std::int32_t openNative() = 0;
    // What the longest packet of the current parameters needs.
    virtual std::size_t packetBufferSize() const = 0;

    // Held around every native call on the handle and every change of it.
    std::mutex encoderSync;

private:
    const EntryPoints entryPoints_;
    std::atomic<std::int32_t> gainInternal_{0};
    std::int32_t encoderId_ = 0;  // under encoderSync
    // The packet buffer, sized at opening and reused from block to block; under encoderSync.
    std::vector<std::uint8_t> packet_;
};

}  // namespace tovik
