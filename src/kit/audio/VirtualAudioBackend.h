#pragma once

#include "kit/audio/AudioBackend.h"
#include "kit/audio/WavFile.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

// One output queue's played audio, stamped with the monotonic time of its first sample.
struct OutputSegment {
    double startMonotonic = 0;
    PcmFormat format;
    std::vector<int16_t> samples;
};

// The audio device that needs no sound card. The microphone is a timeline read from
// memory, a WAV file or a generator; past its end it is silent. A source whose rate
// differs from a queue's is converted by linear interpolation, and one with several
// channels is mixed down to mono first. The loudspeaker keeps each output queue's
// audio as a segment in memory or, with an output folder, writes each segment as a
// WAV file named after its order and start time when the queue is disposed; or,
// discarding, keeps nothing (a long session that nobody listens back to).
// Callable from any thread.
class VirtualAudioBackend : public AudioBackend {
public:
    // Sample i of the microphone at the given rate.
    using Generator = std::function<int16_t(std::int64_t frame, double sampleRate)>;

    void setInput(WavAudio audio);
    // NO, with the reason in error, when the file is not a readable 16-bit PCM WAV file.
    bool setInputFile(const std::filesystem::path& file, std::string& error);
    void setInputGenerator(Generator generator);
    // Segments go to WAV files in the folder (made when missing) instead of memory.
    // NO, with the reason in error, when the folder cannot be made or written.
    bool setOutputFolder(const std::filesystem::path& folder, std::string& error);
    // What is played from now on is dropped.
    void discardOutput();

    // The segments kept in memory, oldest first (closed and still open ones).
    std::vector<OutputSegment> outputSegments() const;
    // The files written to the output folder so far, oldest first.
    std::vector<std::filesystem::path> outputFiles() const;
    // Called, on the disposing queue's thread, for each file written to the output
    // folder, with the monotonic time of its first sample.
    using SegmentListener = std::function<void(const std::filesystem::path& file, double startMonotonic)>;
    void setSegmentListener(SegmentListener listener);

    void capture(std::int64_t startFrame, std::size_t frames, const PcmFormat& format, int16_t* out) override;
    std::unique_ptr<OutputSink> openOutput(const PcmFormat& format, double startMonotonic) override;

private:
    class Sink;
    class DiscardingSink;
    void append(std::size_t segment, const int16_t* samples, std::size_t count);
    void close(std::size_t segment);

    mutable std::mutex mutex_;
    std::vector<int16_t> mono_;
    double inputRate_ = 0;
    Generator generator_;
    std::optional<std::filesystem::path> outputFolder_;
    bool discarding_ = false;
    std::vector<OutputSegment> segments_;
    std::vector<std::filesystem::path> files_;
    SegmentListener segmentListener_;
};

}  // namespace tovik::kit::audio
