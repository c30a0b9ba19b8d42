#pragma once

#include "audio/CodecId.h"
#include "audio/EncoderConfig.h"
#include "audio/EncoderListener.h"
#include "audio/Recorder.h"
#include "audio/RecorderDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// Turns the microphone into voice packets for one recording: it owns a Recorder
// that delivers blocks of exactly one packet's samples and reports packets and
// failures to its listener. Made by the codec factory; the listener sets itself,
// prepares, waits for onEncoderReady, starts and stops. Parameters and the header
// may be read from any thread; the recorder's reports come on its queue.
class Encoder : public RecorderDelegate, public std::enable_shared_from_this<Encoder> {
public:
    ~Encoder() override = default;

    std::int32_t framesPerPacket() const { return framesPerPacket_.load(); }
    void setFramesPerPacket(std::int32_t framesPerPacket) { framesPerPacket_.store(framesPerPacket); }
    // bit/s; -1 automatic.
    std::int32_t bitrate() const { return bitrate_.load(); }
    void setBitrate(std::int32_t bitrate) { bitrate_.store(bitrate); }
    std::int32_t sampleRate() const { return sampleRate_.load(); }
    // A rate the codec does not take is ignored.
    void setSampleRate(std::int32_t sampleRate);
    // The frame duration in ms.
    std::int32_t frameSize() const { return frameSize_.load(); }
    void setFrameSize(std::int32_t frameSize) { frameSize_.store(frameSize); }

    const std::shared_ptr<Recorder>& recorder() const { return recorder_; }
    void setListener(std::weak_ptr<EncoderListener> listener);
    std::shared_ptr<EncoderListener> listener() const;

    // Copies the codec's subset of the config through the setters.
    virtual void initWithConfig(const EncoderConfig& config) = 0;
    virtual CodecId getId() const { return -1; }
    virtual std::optional<std::string> getName() const { return std::nullopt; }
    // The codec header sent with a message, for the parameters in force now.
    virtual std::optional<std::vector<std::uint8_t>> getHeader() { return std::nullopt; }
    // In ms.
    std::int32_t getPacketDuration() const { return getFrameDuration() * framesPerPacket(); }
    // In ms.
    virtual std::int32_t getFrameDuration() const { return 20; }
    virtual std::int32_t getBufferSampleCount() const { return sampleRate() / 50 * framesPerPacket(); }
    // Opens the native encoder with the record gain (dB) and prepares the recorder.
    virtual void prepareAsync(std::int32_t gain) = 0;
    virtual void start() {}
    virtual void stop() {}
    // dB, limited to -40..40; applies from the next block.
    virtual void setGain(std::int32_t gain) = 0;
    virtual EncoderConfig saveConfig() const = 0;
    // The level of the amplified signal in dB.
    virtual float getLevel() { return 0.0f; }

    void onSetData(const std::vector<std::uint8_t>& data) override;
    void onRecordReady() override;
    void onRecordStart() override;
    void onRecordEnd() override;
    void onRecordError() override;
    void onRecordInitError() override;

    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

protected:
    Encoder();
    // Makes a new encoder the delegate of its recorder; every make() ends with it.
    template <class T>
    static std::shared_ptr<T> attached(T* encoder) {
        std::shared_ptr<T> made(encoder);
        made->recorder_->setDelegate(made);
        return made;
    }
    virtual bool acceptsSampleRate(std::int32_t) const { return true; }

private:
    std::atomic<std::int32_t> framesPerPacket_{0};
    std::atomic<std::int32_t> bitrate_{0};
    std::atomic<std::int32_t> sampleRate_{0};
    std::atomic<std::int32_t> frameSize_{0};
    const std::shared_ptr<Recorder> recorder_;
    mutable std::mutex listenerMutex_;
    std::weak_ptr<EncoderListener> listener_;
};

}  // namespace tovik
