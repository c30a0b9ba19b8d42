#pragma once

#include "kit/audio/AudioOutputQueue.h"
#include "kit/audio/SoundFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::audio {

class SoundPlayer;

// Told how a play ended, on the audio device's callback thread (never inside a call
// on the player). A stop asked for is not reported.
class SoundPlayerDelegate {
public:
    virtual ~SoundPlayerDelegate() = default;
    virtual void soundPlayerDidFinishPlaying(SoundPlayer& player, bool successfully) = 0;
    virtual void soundPlayerDecodeErrorDidOccur(SoundPlayer& player, const std::string& error) = 0;
};

// What a sound player played: its source (a file, or "data"), the time range in
// seconds and the volume. Kept for tests, as SystemSound keeps its files.
struct PlayedSound {
    std::string source;
    double from = 0;
    double to = 0;
    float volume = 1.0f;
};

// Plays one short sound (alerts, greetings, imported sounds) loaded whole from a
// WAV, AIFF or MP3 file or from bytes. Each play goes through an output queue of its own,
// so on the virtual device it is a segment of its own that lasts the sound's real
// length on kit::Clock. Callable from any thread.
class SoundPlayer : public std::enable_shared_from_this<SoundPlayer> {
public:
    // nullptr, with the reason in error, when the sound decodes as none of WAV, AIFF and MP3.
    static std::shared_ptr<SoundPlayer> make(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<SoundPlayer> makeWithData(const std::vector<std::uint8_t>& bytes, std::string& error);
    ~SoundPlayer();

    void setDelegate(std::weak_ptr<SoundPlayerDelegate> delegate);
    // Makes the output queue ahead of a play, so that the play starts at once.
    bool prepareToPlay();
    // From currentTime to the end; NO when it does not start.
    bool play();
    // From `from` to `to` seconds (clamped to the sound); NO when it does not start.
    bool playRange(double from, double to);
    // Stops at once; the position stays where it was.
    void stop();
    bool isPlaying() const;
    // Seconds; set to 0 to rewind.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    // 0 to 1.
    float volume() const;
    void setVolume(float volume);

    // Every play so far, oldest first.
    static std::vector<PlayedSound> played();

    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

private:
    SoundPlayer(SoundFile sound, std::string source);
    bool prepareLocked();
    // Fills the buffer from the position; NO when nothing was left.
    bool fillLocked(const std::shared_ptr<AudioQueueBuffer>& buffer);
    void onBufferDone(const std::shared_ptr<AudioQueueBuffer>& buffer);
    void onRunning(bool running);
    double framesToSeconds(std::size_t frames) const;

    const SoundFile sound_;
    const std::string source_;
    const PcmFormat format_;
    mutable std::mutex mutex_;
    std::weak_ptr<SoundPlayerDelegate> delegate_;
    std::shared_ptr<AudioOutputQueue> queue_;
    std::vector<std::shared_ptr<AudioQueueBuffer>> buffers_;
    bool playing_ = false;
    // The play under way; a queue's late report of an earlier play is ignored.
    std::uint64_t play_ = 0;
    std::size_t startFrame_ = 0;  // of the play under way
    std::size_t nextFrame_ = 0;   // the next frame to hand to the queue
    std::size_t endFrame_ = 0;    // of the play under way
    std::size_t position_ = 0;    // where a stopped player stands
    float volume_ = 1.0f;
};

}  // namespace tovik::kit::audio
