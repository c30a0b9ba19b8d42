/*
 * Checks a file's size before loading it, so that an oversized file is refused without its
 * contents being read into memory.
 */
#include "kit/audio/SoundFileBytes.h"

#include "kit/storage/AtomicFile.h"

namespace tovik::kit::audio {

namespace {

// 512 MiB, or 536870912 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxFileBytes = 512u * 1024u * 1024u;

}  // namespace

std::optional<std::vector<std::uint8_t>> readSoundFileBytes(const std::filesystem::path& file, std::string& error) {
    std::error_code code;
    // The error_code form reports a missing file here instead of throwing.
    const auto fileSize = std::filesystem::file_size(file, code);
    if (code) {
        error = "cannot read " + file.string() + ": " + code.message();
        return std::nullopt;
    }
    if (fileSize > kMaxFileBytes) {
        error = "file is too large";
        return std::nullopt;
    }
    auto bytes = storage::readWholeFile(file);
    if (!bytes) error = "cannot read " + file.string();
    return bytes;
}

}  // namespace tovik::kit::audio
