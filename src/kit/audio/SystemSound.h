#pragma once

#include <filesystem>
#include <vector>

namespace tovik::kit::audio {

// One-shot system sounds and the vibration: a short sound file played once through
// a SoundPlayer, fire and forget, from any thread. Both keep a record of what was
// asked (the files, the vibrations), so tests can see what would have sounded or
// buzzed.
class SystemSound {
public:
    // Plays the file once. NO (and nothing recorded) when the file does not exist;
    // a file that does not decode is recorded but stays silent.
    static bool playOnce(const std::filesystem::path& file);
    // The files played so far, oldest first.
    static std::vector<std::filesystem::path> played();

    // Vibrates once; the device has no motor, so it is only recorded.
    static void vibrate();
    // The times (kit::Clock monotonic seconds) of the vibrations so far, oldest first.
    static std::vector<double> vibrations();
};

}  // namespace tovik::kit::audio
