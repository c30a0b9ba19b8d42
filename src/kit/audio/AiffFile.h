#pragma once

#include "kit/audio/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

// Reads and writes AIFF files of 16-bit PCM ("FORM" "AIFF" with a "COMM" and an
// "SSND" chunk, big-endian samples); also reads uncompressed AIFF-C ("NONE", or
// "sowt" for little-endian samples). Files come from outside (songs of the music
// library, sounds a person imports), so parse() checks every size against the
// bytes before reading them.
class AiffFile {
public:
    // The bytes start as an AIFF or AIFF-C file does; parse() says whether the rest holds.
    static bool looksLike(const std::uint8_t* bytes, std::size_t size);
    // The audio of a whole file's bytes, or an empty answer with the reason in error.
    static std::optional<WavAudio> parse(const std::uint8_t* bytes, std::size_t size, std::string& error);
    static std::optional<WavAudio> read(const std::filesystem::path& file, std::string& error);
    // The bytes of an AIFF file holding the audio.
    static std::vector<std::uint8_t> encode(const WavAudio& audio);
    // Writes through a temporary file, so a reader never sees half a file. NO on failure.
    static bool write(const std::filesystem::path& file, const WavAudio& audio);
};

}  // namespace tovik::kit::audio
