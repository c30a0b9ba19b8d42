#pragma once

#include "audio/AlertSoundType.h"
#include "audio/AlerterCallback.h"
#include "foundation/QueueRunner.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/clock/Clock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

// Plays one alert sound: the bundle's default sound of its type, or a custom
// sound file. A waiter passed to playWithCallback() hears onAlertCompleted once,
// when the sound has ended, failed, been cut short by the next play, or run for
// 2.0 s. Activates the audio session for the sound in smart mode and afterwards
// asks for its deactivation. Every play, end and sound change runs on the alert's
// own serial queue ("AudioAlert"); any thread may call.
class AudioAlert : public QueueRunner,
                   public kit::audio::SoundPlayerDelegate,
                   public std::enable_shared_from_this<AudioAlert> {
public:
    static constexpr double kSanitySeconds = 2.0;
    // The resources folder of the default sounds.
    static constexpr const char* kSoundsFolder = "sounds";

    // With the default sound loaded.
    static std::shared_ptr<AudioAlert> initWithType(std::int32_t type, std::string defaultSound);
    ~AudioAlert() override;

    void play() { playWithCallback({}); }
    // Returns at once; the play runs on the alert's queue.
    void playWithCallback(std::weak_ptr<AlerterCallback> callback);
    // Both wait until the sound is loaded.
    void setCustomSound(const std::filesystem::path& url);
    void resetToDefault();
    // Loads a sound into the player (kept nil when the load fails); on the queue.
    bool initPlayerWithUrl(const std::optional<std::filesystem::path>& url);

    std::int32_t type() const { return type_; }
    const std::string& defaultSound() const { return defaultSound_; }
    bool isCustom();
    std::optional<std::filesystem::path> customSoundUrl();
    double volume();
    void setVolume(double volume);
    std::shared_ptr<kit::audio::SoundPlayer> player();

    void soundPlayerDidFinishPlaying(kit::audio::SoundPlayer& player, bool successfully) override;
    void soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer& player, const std::string& error) override;

private:
    AudioAlert(std::int32_t type, std::string defaultSound);
    void fireCallaback();
    void startTimer();
    void stopTimer();
    void onTimer();
    void onPlaybackEnded();
    void ensureAudioSessionActive();
    // Asks for the deferred deactivation, in smart mode and for the types that do.
    bool deactivateAudio(std::int32_t type);
    // Runs the block on the queue while the alert still exists.
    void onQueue(std::function<void(AudioAlert&)> block);

    const std::int32_t type_;
    const std::string defaultSound_;
    // On the alert's queue, except volume_ (under volumeMutex_).
    bool isCustom_ = false;
    std::optional<std::filesystem::path> customSoundUrl_;
    std::shared_ptr<kit::audio::SoundPlayer> player_;
    std::weak_ptr<AlerterCallback> callback_;
    std::optional<kit::Clock::TimerId> sanityTimer_;
    std::mutex volumeMutex_;
    double volume_ = 1.0;
};

}  // namespace tovik
