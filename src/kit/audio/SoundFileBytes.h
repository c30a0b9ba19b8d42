#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

// The whole of a sound file, read into memory for its parser; nullopt with the
// reason in error when it cannot be read or is larger than any sound the client
// keeps (refused rather than read whole).
std::optional<std::vector<std::uint8_t>> readSoundFileBytes(const std::filesystem::path& file, std::string& error);

}  // namespace tovik::kit::audio
