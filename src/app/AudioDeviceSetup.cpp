/*
 * Merges the start options with the environment, then applies them to the one AudioDevice of the
 * process. The sound card replaces the device's backend, while files and folders are set on its
 * virtual backend.
 */
#include "app/AudioDeviceSetup.h"

#include "kit/audio/AudioDevice.h"
#include "kit/audio/SdlAudioBackend.h"

#include <cstdlib>

namespace tovik {

void AudioDeviceChoice::takeEnvironment() {
    // An option already given wins over the variable, and a variable set to an empty text counts
    // as unset.
    if (!inputFile)
        if (const char* value = std::getenv("TOVIK_AUDIO_IN"); value && *value) inputFile = value;
    if (!outputFolder)
        if (const char* value = std::getenv("TOVIK_AUDIO_OUT"); value && *value) outputFolder = value;
}

std::optional<std::string> setUpAudioDevice(const AudioDeviceChoice& choice) {
    auto& device = kit::audio::AudioDevice::instance();
    if (choice.soundCard) {
        if (choice.inputFile || choice.outputFolder)
            return "--audio-device plays through the sound card: it takes no --audio-in or --audio-out";
        std::string error;
        auto backend = kit::audio::SdlAudioBackend::open(error);
        // Returns before useBackend(), so a failed open leaves the device with the backend it had.
        if (!backend) return "--audio-device: " + error;
        device.useBackend(std::move(backend));
        return std::nullopt;
    }
    std::string error;
    if (choice.inputFile && !device.virtualBackend()->setInputFile(*choice.inputFile, error))
        return "--audio-in " + choice.inputFile->string() + ": " + error;
    if (!choice.outputFolder) {
        // Nobody reads the played audio back: keeping it would only grow.
        device.virtualBackend()->discardOutput();
    } else if (!device.virtualBackend()->setOutputFolder(*choice.outputFolder, error)) {
        // An input file set above stays in place when the folder is refused.
        return "--audio-out: " + error;
    }
    return std::nullopt;
}

}  // namespace tovik
