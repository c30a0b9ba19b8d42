#pragma once

#include "kit/audio/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tovik::kit::audio {

// A sound to play: 16-bit PCM read from a WAV or AIFF file or decoded from MP3
// (mpg123), told apart by their bytes rather than by the file's name. The bytes
// come from outside (sounds a person imports), so no reader trusts them.
struct SoundFile {
    WavAudio audio;
    // Where decoding stopped before the end of the bytes (a damaged MP3 stream): the
    // audio holds what came before it. Empty when everything decoded.
    std::string decodeError;

    // The sound, or an empty answer with the reason in error when the bytes decode
    // as no format or hold no audio.
    static std::optional<SoundFile> decode(const std::uint8_t* bytes, std::size_t size, std::string& error);
    static std::optional<SoundFile> read(const std::filesystem::path& file, std::string& error);
};

}  // namespace tovik::kit::audio
