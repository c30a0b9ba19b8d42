#include "audio/SilencePlayer.h"

namespace tovik {

std::shared_ptr<SilencePlayer> SilencePlayer::create() {
    std::shared_ptr<SilencePlayer> silence(new SilencePlayer());
    silence->player_ = Player::create();
    silence->player_->setDelegate(silence);
    silence->self_ = silence;
    return silence;
}

void SilencePlayer::play() {
    player_->prepareWith(1, 16000, 16, 100);
    player_->play();
}

PcmData SilencePlayer::onGetData() {
    if (counter_ > limit_) return Player::stopCookie();
    ++counter_;
    return nullptr;
}

// Called on the player's queue: the player outlives this call, since the block
// running it holds the player.
void SilencePlayer::release() { self_.reset(); }

}  // namespace tovik
