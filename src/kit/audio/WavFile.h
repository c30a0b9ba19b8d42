#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

// 16-bit PCM audio as a WAV file holds it: the rate, the channel count and the
// interleaved samples.
struct WavAudio {
    double sampleRate = 0;
    int channels = 1;
    std::vector<int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads and writes RIFF WAVE files of 16-bit little-endian PCM. Files come from
// outside (a person's recordings), so parse() checks every size against the data.
class WavFile {
public:
    // The audio of a whole file's bytes, or an empty answer with the reason in error.
    static std::optional<WavAudio> parse(const std::uint8_t* bytes, std::size_t size, std::string& error);
    static std::optional<WavAudio> read(const std::filesystem::path& file, std::string& error);
    // The bytes of a WAV file holding the audio.
    static std::vector<std::uint8_t> encode(const WavAudio& audio);
    // Writes through a temporary file, so a reader never sees half a file. NO on failure.
    static bool write(const std::filesystem::path& file, const WavAudio& audio);
};

}  // namespace tovik::kit::audio
