#include "kit/audio/SystemSound.h"

#include <mutex>

namespace tovik::kit::audio {
namespace {

struct PlayedSounds {
    std::mutex mutex;
    std::vector<std::filesystem::path> files;

    static PlayedSounds& get() {
        static PlayedSounds instance;
        return instance;
    }
};

}  // namespace

bool SystemSound::playOnce(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    PlayedSounds& sounds = PlayedSounds::get();
    std::lock_guard lock(sounds.mutex);
    sounds.files.push_back(file);
    return true;
}

std::vector<std::filesystem::path> SystemSound::played() {
    PlayedSounds& sounds = PlayedSounds::get();
    std::lock_guard lock(sounds.mutex);
    return sounds.files;
}

}  // namespace tovik::kit::audio
