/*
 * Starts sounds that nobody else holds on to and records what was asked for. Each sound gets a
 * one-shot delegate that owns its player and sits in a shared set until the end is reported, which
 * frees both. The file list, the vibration times and that set share one mutex.
 */
#include "kit/audio/SystemSound.h"

#include "kit/audio/SoundPlayer.h"
#include "kit/clock/Clock.h"

#include <memory>
#include <mutex>
#include <set>

namespace tovik::kit::audio {
namespace {

// Keeps each sound's player alive until its end.
class OneShot : public SoundPlayerDelegate, public std::enable_shared_from_this<OneShot> {
public:
    static void start(std::shared_ptr<SoundPlayer> player);
    void soundPlayerDidFinishPlaying(SoundPlayer&, bool) override { finish(); }
    void soundPlayerDecodeErrorDidOccur(SoundPlayer&, const std::string&) override { finish(); }

private:
    void finish();
    std::shared_ptr<SoundPlayer> player_;
};

struct SystemSounds {
    std::mutex mutex;
    std::vector<std::filesystem::path> files;
    std::vector<double> vibrations;
    std::set<std::shared_ptr<OneShot>> playing;

    // Never destroyed: a sound's end still reaches it on the audio thread while the process ends.
    static SystemSounds& get() {
        static auto* instance = new SystemSounds();
        return *instance;
    }
};

void OneShot::start(std::shared_ptr<SoundPlayer> player) {
    auto shot = std::make_shared<OneShot>();
    // The shot owns the player while the player knows its delegate only weakly, so there is no
    // cycle and removal from the set can free both.
    shot->player_ = player;
    player->setDelegate(shot);
    SystemSounds& sounds = SystemSounds::get();
    {
        std::lock_guard lock(sounds.mutex);
        // Inserted before playing, because the end may be reported on another thread before play()
        // returns; inserting afterwards could leave the shot in the set for good.
        sounds.playing.insert(shot);
    }
    if (player->play()) return;
    // A play that did not start reports no end, so the shot is removed here.
    std::lock_guard lock(sounds.mutex);
    sounds.playing.erase(shot);
}

void OneShot::finish() {
    SystemSounds& sounds = SystemSounds::get();
    // Declared before the lock, so it is destroyed after it: if this is the last reference, the
    // shot and its player are freed with the mutex released.
    std::shared_ptr<OneShot> self = shared_from_this();
    std::lock_guard lock(sounds.mutex);
    sounds.playing.erase(self);
}

}  // namespace

bool SystemSound::playOnce(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    {
        SystemSounds& sounds = SystemSounds::get();
        std::lock_guard lock(sounds.mutex);
        // Recorded before decoding, so a regular file that turns out not to be playable is still
        // listed and still gives true.
        sounds.files.push_back(file);
    }
    std::string reason;
    if (auto player = SoundPlayer::make(file, reason)) OneShot::start(std::move(player));
    return true;
}

std::vector<std::filesystem::path> SystemSound::played() {
    SystemSounds& sounds = SystemSounds::get();
    std::lock_guard lock(sounds.mutex);
    return sounds.files;
}

void SystemSound::vibrate() {
    SystemSounds& sounds = SystemSounds::get();
    std::lock_guard lock(sounds.mutex);
    // A vibration is only noted, as its time on the monotonic clock.
    sounds.vibrations.push_back(Clock::monotonic());
}

std::vector<double> SystemSound::vibrations() {
    SystemSounds& sounds = SystemSounds::get();
    std::lock_guard lock(sounds.mutex);
    return sounds.vibrations;
}

}  // namespace tovik::kit::audio
