/*
 * Passes the owner's controls on to the player and the player's events back to the listener,
 * together with the owner's context. One mutex guards listener and context, which may be replaced
 * while playback runs. The listener is held weakly, so events are dropped once it is gone, whereas
 * the context is kept alive by the decoder.
 */
#include "audio/Decoder.h"

namespace tovik {

const PcmData& Decoder::sharedMissingPacket() {
    static const PcmData marker = std::make_shared<const std::vector<std::uint8_t>>(1, std::uint8_t{0});
    return marker;
}

Decoder::Decoder() : player_(Player::create()) {}

void Decoder::setListener(std::weak_ptr<DecoderListener> listener) {
    std::lock_guard lock(ownerMutex_);
    listener_ = std::move(listener);
}

std::shared_ptr<DecoderListener> Decoder::listener() const {
    std::lock_guard lock(ownerMutex_);
    // Returns a strong reference and releases the mutex, so a listener may call setListener or
    // setContext from inside its callback without deadlock.
    return listener_.lock();
}

void Decoder::setContext(std::shared_ptr<void> context) {
    std::lock_guard lock(ownerMutex_);
    context_ = std::move(context);
}

std::shared_ptr<void> Decoder::context() const {
    std::lock_guard lock(ownerMutex_);
    return context_;
}

// Leaves started_ alone; that flag is set through setStarted, not by starting playback.
void Decoder::start() { player_->play(); }

void Decoder::stop() {
    // Cleared before the player stops, so that code checking started() already sees false while
    // the player winds down.
    started_.store(false);
    player_->stop();
}

void Decoder::pause() { player_->pause(); }
void Decoder::resume() { player_->resume(); }
void Decoder::setVolume(std::int32_t volume) { player_->setVolume(volume); }
std::int32_t Decoder::volume() const { return player_->volume(); }
void Decoder::setTempo(float tempo) { player_->setTempo(tempo); }
float Decoder::tempo() const { return player_->tempo(); }
double Decoder::position() const { return player_->currentTime(); }
bool Decoder::overloaded() const { return player_->overloaded(); }
float Decoder::getLevel() const { return player_->level(); }

PcmData Decoder::onGetPLCData() {
    // A null or empty result is returned without telling the listener, which therefore does not
    // move past the packet.
    PcmData concealed = concealMissing();
    if (concealed && !concealed->empty())
        tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) {
            target.onDecoderDataConcealed(context);
        });
    return concealed;
}

void Decoder::onPlaybackReady() {
    tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderReady(context); });
}
void Decoder::onPlaybackStart() {
    tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderStart(context); });
}
void Decoder::onPlaybackEnd() {
    tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderStop(context); });
}
void Decoder::onPlaybackError() {
    tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) { target.onDecoderError(context); });
}
void Decoder::onPlayerPlaybackError() {
    tellListener(
        [](DecoderListener& target, const std::shared_ptr<void>& context) { target.onPlayerPlaybackError(context); });
}

}  // namespace tovik
