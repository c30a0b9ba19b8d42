#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kit/media/MediaTime.h"

namespace tovik::kit {

// The MP3 frames of a file, header and body as they stand, found by mpg123
// without decoding them.
struct Mp3Frames {
    std::vector<uint8_t> bytes;
    int frames = 0;

    // The frames that begin within [start, start + duration); a zero duration reads
    // the frames to the end. Nothing for a file mpg123 finds no frame in.
    static Mp3Frames read(const std::filesystem::path& file, MediaTime start, MediaTime duration);
};

}  // namespace tovik::kit
