/*
 * Moves 16-bit PCM between callers and two SDL devices opened as 48 kHz mono, through SDL's audio
 * queues rather than a callback. Opening gives both devices or nothing. Playback runs from a
 * sink's write through a mono mix and a rate conversion into the playback queue; capture takes
 * what is waiting, converts the rate and copies it to each channel. Sinks hold just the playback
 * device's id, so they must not be written to once the backend has closed it.
 */
#include "kit/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace tovik::kit::audio {
namespace {

constexpr int kDeviceRate = 48000;
// More audio than this waiting in either direction means the clocks drifted apart:
// the backlog is dropped rather than growing the delay.
constexpr double kMaxBacklogSeconds = 0.5;

// Linear interpolation from one rate to another, mono.
std::vector<int16_t> resample(const std::vector<int16_t>& in, double inRate, std::size_t outFrames, double outRate) {
    // Starts as silence, so output frames past the end of the input stay zero.
    std::vector<int16_t> out(outFrames, 0);
    if (in.empty()) return out;
    for (std::size_t i = 0; i < outFrames; ++i) {
        // For 44100 to 48000 Hz, output frame 100 sits at input position 91.875: 12.5% of sample
        // 91 plus 87.5% of sample 92.
        const double position = static_cast<double>(i) * inRate / outRate;
        const auto index = static_cast<std::size_t>(position);
        if (index >= in.size()) break;
        // The last sample has no successor, so it is held.
        const double next = index + 1 < in.size() ? in[index + 1] : in[index];
        out[i] = static_cast<int16_t>(std::lround(in[index] + (next - in[index]) * (position - static_cast<double>(index))));
    }
    return out;
}

std::uint32_t openDevice(bool capture, std::string& error) {
    SDL_AudioSpec wanted{};
    wanted.freq = kDeviceRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // The final 0 permits no changes to the wanted format: SDL converts for the hardware itself,
    // and the code can count on kDeviceRate, mono and 16 bits.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, &obtained, 0);
    if (device == 0)
        error = std::string("cannot open the sound card's ") + (capture ? "microphone" : "playback") + ": " + SDL_GetError();
    return device;
}

}  // namespace

class SdlAudioBackend::Sink : public OutputSink {
public:
    Sink(std::uint32_t device, const PcmFormat& format) : device_(device), format_(format) {}
    void write(const int16_t* samples, std::size_t frames) override {
        const auto channels = static_cast<std::size_t>(format_.channels);
        std::vector<int16_t> mono(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // Summed as int because two samples of 30000 already exceed 16 bits; their average
            // fits again.
            int sum = 0;
            for (std::size_t c = 0; c < channels; ++c) sum += samples[i * channels + c];
            mono[i] = static_cast<int16_t>(sum / static_cast<int>(channels));
        }
        // 441 frames at 44100 Hz become 480 device frames.
        const auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(frames) * kDeviceRate / format_.sampleRate));
        const std::vector<int16_t> converted = resample(mono, format_.sampleRate, outFrames, kDeviceRate);
        // The limit is 0.5 * 48000 * 2 = 48000 bytes. Checking before queueing keeps the new block
        // when the backlog goes.
        if (SDL_GetQueuedAudioSize(device_) > kMaxBacklogSeconds * kDeviceRate * 2) SDL_ClearQueuedAudio(device_);
        // SDL copies the samples, so the local vector may end here; the length is in bytes.
        SDL_QueueAudio(device_, converted.data(), static_cast<Uint32>(converted.size() * 2));
    }

private:
    const std::uint32_t device_;
    const PcmFormat format_;
};

std::shared_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound driver: ") + SDL_GetError();
        return nullptr;
    }
    const std::uint32_t playback = openDevice(false, error);
    if (playback == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const std::uint32_t capture = openDevice(true, error);
    if (capture == 0) {
        SDL_CloseAudioDevice(playback);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; neither runs until both are open.
    SDL_PauseAudioDevice(playback, 0);
    SDL_PauseAudioDevice(capture, 0);
    return std::shared_ptr<SdlAudioBackend>(new SdlAudioBackend(capture, playback));
}

// The devices close before the audio subsystem they belong to is released.
SdlAudioBackend::~SdlAudioBackend() {
    SDL_CloseAudioDevice(captureDevice_);
    SDL_CloseAudioDevice(playbackDevice_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::capture(std::int64_t, std::size_t frames, const PcmFormat& format, int16_t* out) {
    const auto deviceFrames = static_cast<std::size_t>(std::llround(static_cast<double>(frames) * kDeviceRate / format.sampleRate));
    // The request's own size is added to the limit, so a large request does not discard the audio
    // it is about to read.
    if (SDL_GetQueuedAudioSize(captureDevice_) > kMaxBacklogSeconds * kDeviceRate * 2 + deviceFrames * 2)
        SDL_ClearQueuedAudio(captureDevice_);
    std::vector<int16_t> captured(deviceFrames, 0);
    const Uint32 got = SDL_DequeueAudio(captureDevice_, captured.data(), static_cast<Uint32>(deviceFrames * 2));
    // Dequeuing does not wait and may return less than asked. Shrinking to what came lets resample
    // fill the rest with silence.
    captured.resize(got / 2);
    const std::vector<int16_t> converted = resample(captured, kDeviceRate, frames, format.sampleRate);
    const auto channels = static_cast<std::size_t>(format.channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = converted[i];
}

std::unique_ptr<OutputSink> SdlAudioBackend::openOutput(const PcmFormat& format, double) {
    return std::make_unique<Sink>(playbackDevice_, format);
}

}  // namespace tovik::kit::audio
