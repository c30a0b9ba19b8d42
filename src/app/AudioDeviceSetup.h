#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovik {

// How `tovik` sets up its audio device at start: the virtual device with a WAV file
// as the microphone and a folder for what it plays (without one, the played audio
// is dropped), or the machine's sound card.
struct AudioDeviceChoice {
    std::optional<std::filesystem::path> inputFile;
    std::optional<std::filesystem::path> outputFolder;
    bool soundCard = false;

    // Fills what the options left open from TOVIK_AUDIO_IN and TOVIK_AUDIO_OUT.
    void takeEnvironment();
};

// Applies the choice to the process's audio device. Empty on success, else the
// reason to refuse the start (an unreadable input, an unusable folder, no sound card).
std::optional<std::string> setUpAudioDevice(const AudioDeviceChoice& choice);

}  // namespace tovik
