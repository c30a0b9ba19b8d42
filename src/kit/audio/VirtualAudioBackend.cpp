/*
 * Plays the part of a sound device: capture() fills a queue's buffer from the current source, and
 * openOutput() hands out a sink that collects what is written. A recording sink holds an index
 * into segments_; its writes go through append(), and its destruction calls close(), which turns
 * the segment into a WAV file if an output folder is set. One mutex guards the source, the
 * segments and the output settings. A sink refers to its backend, so the backend must outlive it.
 */
#include "kit/audio/VirtualAudioBackend.h"

#include "kit/log/Log.h"

#include <cmath>
#include <fmt/format.h>

namespace tovik::kit::audio {

class VirtualAudioBackend::Sink : public OutputSink {
public:
    // The segment is named by its index because segments_ may reallocate as it grows, which would
    // leave a pointer dangling; entries are never removed, so the index stays good.
    Sink(VirtualAudioBackend& backend, std::size_t segment) : backend_(backend), segment_(segment) {}
    ~Sink() override { backend_.close(segment_); }
    void write(const int16_t* samples, std::size_t frames) override {
        backend_.append(segment_, samples, frames);
    }

private:
    VirtualAudioBackend& backend_;
    const std::size_t segment_;
};

class VirtualAudioBackend::DiscardingSink : public OutputSink {
public:
    void write(const int16_t*, std::size_t) override {}
};

void VirtualAudioBackend::setInput(WavAudio audio) {
    std::vector<int16_t> mono(audio.frames());
    const auto channels = static_cast<std::size_t>(audio.channels);
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        // An int holds what 16 bits cannot: 30000 and 20000 add up to 50000, and halved give
        // 25000. Zero channels never reach the division, since frames() is then 0.
        int sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += audio.samples[frame * channels + c];
        mono[frame] = static_cast<int16_t>(sum / static_cast<int>(channels));
    }
    std::lock_guard lock(mutex_);
    mono_ = std::move(mono);
    inputRate_ = audio.sampleRate;
    // capture() asks a generator first, so an old one has to go before these samples can be heard.
    generator_ = nullptr;
}

bool VirtualAudioBackend::setInputFile(const std::filesystem::path& file, std::string& error) {
    auto audio = WavFile::read(file, error);
    if (!audio) return false;
    setInput(std::move(*audio));
    return true;
}

void VirtualAudioBackend::setInputGenerator(Generator generator) {
    std::lock_guard lock(mutex_);
    generator_ = std::move(generator);
    mono_.clear();
}

bool VirtualAudioBackend::setOutputFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder, code)) {
        error = "cannot make the output folder " + folder.string();
        return false;
    }
    std::lock_guard lock(mutex_);
    outputFolder_ = folder;
    discarding_ = false;
    return true;
}

void VirtualAudioBackend::discardOutput() {
    std::lock_guard lock(mutex_);
    discarding_ = true;
    outputFolder_.reset();
}

std::vector<OutputSegment> VirtualAudioBackend::outputSegments() const {
    std::lock_guard lock(mutex_);
    return segments_;
}

std::vector<std::filesystem::path> VirtualAudioBackend::outputFiles() const {
    std::lock_guard lock(mutex_);
    return files_;
}

void VirtualAudioBackend::capture(std::int64_t startFrame, std::size_t frames, const PcmFormat& format, int16_t* out) {
    std::lock_guard lock(mutex_);
    const auto channels = static_cast<std::size_t>(format.channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int64_t frame = startFrame + static_cast<std::int64_t>(i);
        int16_t value = 0;
        if (generator_) {
            // The generator runs with the mutex held, so it must not call back into this backend.
            value = generator_(frame, format.sampleRate);
        } else if (!mono_.empty() && frame >= 0) {
            // With a source at 24000 and a queue at 48000, frame 3 falls at position 1.5, so
            // samples 1 and 2 holding 100 and 200 give 150.
            const double position = static_cast<double>(frame) * inputRate_ / format.sampleRate;
            const auto index = static_cast<std::size_t>(position);
            if (index < mono_.size()) {
                const double fraction = position - static_cast<double>(index);
                // Silence follows the last sample, so the end is blended towards 0.
                const double next = index + 1 < mono_.size() ? mono_[index + 1] : 0.0;
                value = static_cast<int16_t>(std::lround(mono_[index] + (next - mono_[index]) * fraction));
            }
        }
        for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = value;
    }
}

std::unique_ptr<OutputSink> VirtualAudioBackend::openOutput(const PcmFormat& format, double startMonotonic) {
    std::lock_guard lock(mutex_);
    if (discarding_) return std::make_unique<DiscardingSink>();
    segments_.push_back(OutputSegment{startMonotonic, format, {}});
    return std::make_unique<Sink>(*this, segments_.size() - 1);
}

void VirtualAudioBackend::append(std::size_t segment, const int16_t* samples, std::size_t frames) {
    std::lock_guard lock(mutex_);
    auto& target = segments_[segment].samples;
    target.insert(target.end(), samples, samples + frames * static_cast<std::size_t>(segments_[segment].format.channels));
}

void VirtualAudioBackend::setSegmentListener(SegmentListener listener) {
    std::lock_guard lock(mutex_);
    segmentListener_ = std::move(listener);
}

void VirtualAudioBackend::close(std::size_t segment) {
    // The listener is copied out under the lock and called after its release, so it may call this
    // backend itself.
    SegmentListener written;
    std::filesystem::path file;
    double start = 0;
    {
        std::lock_guard lock(mutex_);
        if (!outputFolder_) return;
        OutputSegment& done = segments_[segment];
        start = done.startMonotonic;
        // Files are numbered from 1: the first segment, started at 12.5, becomes
        // output-0001-at-12.500000.wav.
        file = *outputFolder_ / fmt::format("output-{:04}-at-{:.6f}.wav", segment + 1, start);
        // The samples move out, but the emptied entry stays in segments_ so that the indexes held
        // by other sinks still fit.
        WavAudio audio{done.format.sampleRate, done.format.channels, std::move(done.samples)};
        done.samples.clear();
        if (!WavFile::write(file, audio)) {
            TLOG_ERROR("[Audio] cannot write the output segment {}", file.string());
            return;
        }
        files_.push_back(file);
        written = segmentListener_;
    }
    if (written) written(file, start);
}

}  // namespace tovik::kit::audio
