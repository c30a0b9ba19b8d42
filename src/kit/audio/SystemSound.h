#pragma once

#include <filesystem>
#include <vector>

namespace tovik::kit::audio {

// One-shot system sounds: a short sound file played once, fire and forget, from any
// thread. The virtual audio device plays nothing; it keeps the list of files it was
// asked to play, so tests can see what would have sounded.
class SystemSound {
public:
    // Registers the file as a system sound and plays it once. NO (and nothing
    // played) when the file does not exist.
    static bool playOnce(const std::filesystem::path& file);
    // The files played so far, oldest first.
    static std::vector<std::filesystem::path> played();
};

}  // namespace tovik::kit::audio
