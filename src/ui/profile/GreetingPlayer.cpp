/*
 * Plays a greeting from memory and tells its owner on the main queue when the play ends. start()
 * decodes before it takes the audio session, so bytes that are no sound leave the session alone.
 * stop() and the end of the play both set stopped_ and go through releaseSession(), whose flag
 * makes sure the session is given back once.
 */
#include "ui/profile/GreetingPlayer.h"

#include "audio/AudioHelperEx.h"
#include "hub/Tovik.h"
#include "kit/dispatch/DispatchQueue.h"

namespace tovik {

GreetingPlayer::GreetingPlayer(std::shared_ptr<kit::audio::SoundPlayer> sound, std::function<void()> ended)
    : sound_(std::move(sound)), ended_(std::move(ended)) {}

std::shared_ptr<GreetingPlayer> GreetingPlayer::start(const std::vector<uint8_t>& greeting,
                                                      std::function<void()> ended, std::string& error) {
    auto sound = kit::audio::SoundPlayer::makeWithData(greeting, error);
    if (!sound) return nullptr;
    const std::shared_ptr<GreetingPlayer> player(new GreetingPlayer(std::move(sound), std::move(ended)));
    if (Tovik::smartAudioSession()) {
        AudioHelperEx::instance().activateAudio(true);
        player->holdsSession_ = true;
    }
    player->sound_->setDelegate(player);
    player->sound_->setVolume(1.0f);
    player->sound_->prepareToPlay();
    player->sound_->play();
    return player;
}

GreetingPlayer::~GreetingPlayer() { stop(); }

void GreetingPlayer::stop() {
    // An end already waiting on the main queue sees this flag when it runs and does not call
    // ended_.
    stopped_ = true;
    sound_->setDelegate({});
    sound_->stop();
    releaseSession();
}

void GreetingPlayer::releaseSession() {
    if (!holdsSession_) return;
    holdsSession_ = false;
    AudioHelperEx::instance().activateAudio(false);
}

// Both come on the audio device's thread, which a stop on the main thread waits for:
// handed on without waiting.
void GreetingPlayer::soundPlayerDidFinishPlaying(kit::audio::SoundPlayer&, bool) {
    const std::weak_ptr<GreetingPlayer> weak = weak_from_this();
    kit::DispatchQueue::main()->async([weak] {
        // The local shared_ptr keeps the player alive while ended_ runs, even if the owner drops
        // it there.
        const auto player = weak.lock();
        if (!player || player->stopped_) return;
        player->stopped_ = true;
        player->releaseSession();
        if (player->ended_) player->ended_();
    });
}

void GreetingPlayer::soundPlayerDecodeErrorDidOccur(kit::audio::SoundPlayer& sound, const std::string&) {
    // A decode error ends the play like a normal finish: session released, owner told.
    soundPlayerDidFinishPlaying(sound, false);
}

}  // namespace tovik
