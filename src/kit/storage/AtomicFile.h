#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovik::kit::storage {

// Replaces the file at path with the given bytes so that a crash, a full disk or
// a failed write never leaves it torn or empty: the bytes go to a new file beside
// it, which is synced and then renamed over the old one. The file gets the given
// permission bits. Answers false (the old file untouched) and fills error when any
// step fails. Callers serialize writes to one path themselves.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, mode_t mode,
                         std::string* error = nullptr);

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path);

}  // namespace tovik::kit::storage
