#pragma once

#include <cstdint>
#include <vector>

namespace tovik::kit::audio {

// Result of an audio queue or device call: 0 is success, anything else a failure
// that the caller logs with its number.
using AudioStatus = int;
inline constexpr AudioStatus kAudioOk = 0;
// A fault that a test injected on purpose.
inline constexpr AudioStatus kAudioErrorInjected = -1;
// A parameter outside what the call takes (format, buffer size, volume).
inline constexpr AudioStatus kAudioErrorInvalid = -50;
// The queue is disposed, or not running where the call needs it running.
inline constexpr AudioStatus kAudioErrorState = -66671;
// A buffer that belongs to another queue, or one already enqueued.
inline constexpr AudioStatus kAudioErrorBuffer = -66687;

// Signed 16-bit packed linear PCM in native byte order, channels interleaved.
struct PcmFormat {
    double sampleRate = 0;
    int channels = 1;
    int bitsPerChannel = 16;

    int bytesPerFrame() const { return channels * bitsPerChannel / 8; }
    bool isValid() const {
        return sampleRate >= 1 && sampleRate <= 384000 && channels >= 1 && channels <= 8 && bitsPerChannel == 16;
    }
};

// The level of one channel in decibels relative to full scale: 20·log10(RMS/32768)
// and the same of the peak; -100 for silence.
struct LevelMeter {
    float averagePower = -100.0f;
    float peakPower = -100.0f;
};

// The levels of each channel of interleaved 16-bit frames.
std::vector<LevelMeter> measureLevels(const int16_t* samples, std::size_t frames, int channels);

// One buffer of an audio queue: a fixed capacity and the bytes in use. Made by the
// queue it belongs to; the owner of the queue fills (output) or reads (input) it
// between the queue's callback and its next enqueue.
class AudioQueueBuffer {
public:
    explicit AudioQueueBuffer(std::uint32_t capacity, const void* owner) : audioData(capacity), owner_(owner) {}

    std::uint32_t capacity() const { return static_cast<std::uint32_t>(audioData.size()); }
    const void* owner() const { return owner_; }

    std::vector<std::uint8_t> audioData;
    std::uint32_t byteSize = 0;

private:
    const void* owner_;
};

}  // namespace tovik::kit::audio
