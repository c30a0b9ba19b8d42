#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/SoundPlayer.h"

namespace tovik {

// Plays a voice greeting held in memory for a profile screen. While it plays it holds
// the audio session, when the client shares audio with other applications. The end of
// the play reaches the owner on the main queue; a stop the owner asks for is never
// reported. Use on the main thread.
class GreetingPlayer : public kit::audio::SoundPlayerDelegate, public std::enable_shared_from_this<GreetingPlayer> {
public:
    // Playing, or nullptr with the decoder's reason in error when the bytes are no sound.
    static std::shared_ptr<GreetingPlayer> start(const std::vector<uint8_t>& greeting, std::function<void()> ended,
                                                 std::string& error);
    ~GreetingPlayer() override;

    void stop();
    // Seconds.
    double duration() const { return sound_->duration(); }
    // What its row shows once `counted` seconds of the play were counted.
    float secondsLeft(float counted) const { return std::max(0.0f, static_cast<float>(duration()) - counted); }

    void soundPlayerDidFinishPlaying(kit::audio::SoundPlayer&, bool) override;
    void soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer&, const std::string&) override;

    GreetingPlayer(const GreetingPlayer&) = delete;
    GreetingPlayer& operator=(const GreetingPlayer&) = delete;

private:
    GreetingPlayer(std::shared_ptr<kit::audio::SoundPlayer> sound, std::function<void()> ended);
    void releaseSession();

    const std::shared_ptr<kit::audio::SoundPlayer> sound_;
    const std::function<void()> ended_;
    bool holdsSession_ = false;
    bool stopped_ = false;
};

}  // namespace tovik
