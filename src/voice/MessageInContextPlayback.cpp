// The playback side of an incoming message: its decoder, the data source that
// feeds the player one slot at a time, pause, replay, stop, gain and errors.
#include "voice/MessageInContext.h"

#include "audio/CodecFactory.h"
#include "audio/Decoder.h"
#include "audio/JitterStats.h"
#include "audio/Player.h"
#include "foundation/TimeHelper.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {
// A stored gain that came out overloaded is lowered by this much, not below 0.
constexpr int32_t kOverloadGainStepDb = 6;
}  // namespace

// Starts playback, or renews it when a decoder is still attached: then only the flags and times
// change, and the positions and the decoder stay as they are. The lock is recursive because
// restart() calls this while holding it, and setVolume() takes it again below.
void MessageInContext::play() {
    {
        std::lock_guard guard(lock_);
        playStartTime_ = 0;
        paused_ = false;
        const auto client = hub();
        const auto manager = engine();
        if (!contact()) {
            if (manager) manager->onMessageInPlayComplete(shared_from_this());
            return;
        }
        active_ = true;
        if (!decoder()) {
            TLOG_WARN("[MIC]->P - decoder nil");
            const auto stats = jitter();
            // A negative resume position means none was set, so playback begins at the first
            // packet the jitter statistics know, or at 0 without them. A resume position of 42
            // starts at slot 42; a first packet number of 5 with no resume position starts at slot
            // 5.
            int32_t position = resumePosition_ >= 0 ? resumePosition_.load()
                                                    : (stats ? stats->getFirstPacketSequenceNumber() : 0);
            playPosition_ = position < 1 ? 0 : position;
            TLOG_INFO("[MIC]->p creating decoder");
            const auto factory = client ? client->getCodecFactory() : nullptr;
            const auto made = factory ? factory->createDecoder(static_cast<CodecId>(codecId())) : nullptr;
            if (!made) {
                TLOG_ERROR("[MIC]->play Failed to create {} decoder codecId: {}",
                           factory ? factory->getCodecName(static_cast<CodecId>(codecId())).value_or("") : "",
                           codecId());
                if (manager) manager->onMessageInPlayComplete(shared_from_this());
                return;
            }
            // The decoder, its listener and the replacement packet must be in place before
            // prepareAsync(), because onDecoderReady() finds the decoder through this field and
            // drops or starts it from there.
            decoder_.set(made);
            made->setListener(weak_from_this());
            made->setPacketDuration(packetDuration());
            auto missing = made->getMissingPacket();
            // The fallback is a single zero byte rather than null, since onDecoderData() uses null
            // to say that nothing has arrived yet.
            missingPacket_.set(missing ? missing : std::make_shared<const std::vector<uint8_t>>(1, 0));
            const std::string speaker = getSpeakerUsername();
            // The client needs no check here: without one there is no factory, and so no decoder
            // to get this far.
            const int32_t gain = client->getPlaybackAmplifierGain(speaker);
            TLOG_INFO("[MIC] Playing a message from {} with gain {} dB, playPosition: {}", speaker, gain,
                      playPosition_.load());
            made->prepareAsync(codecHeader().value_or(std::vector<uint8_t>()), gain);
            // A new decoder knows nothing of an earlier mute, so the flag is applied to it again.
            if (muted_) setVolume(0);
        }
    }
    // Both times start afresh, otherwise a message resumed after a long wait would count as timed
    // out in isPlaybackTimedOut() at once.
    lastDataTime_ = TimeHelper::getServerSystemTime();
    lastPlayTime_ = lastDataTime_.load();
    if (!complete_) TLOG_WARN("[MIC] - !complete");
    if (const auto manager = engine()) manager->checkInCachedTimer();
}

void MessageInContext::restart() {
    paused_ = false;
    std::lock_guard guard(lock_);
    TLOG_INFO("[MIC] Restart : resumePostion from {} to 0", resumePosition_.load());
    // Zero, not -1: play() takes it as an explicit position and so does not fall back to the first
    // packet number from the jitter statistics.
    resumePosition_ = 0;
    playPosition_ = 0;
    playStartTime_ = kit::Clock::nowSinceReferenceDate();
    if (const auto current = decoder()) {
        current->resume();
    } else {
        play();
    }
}

void MessageInContext::pause() {
    if (!active_) return;
    paused_ = true;
    // Saved before playPosition_ is zeroed. Paused at slot 42, the message gets a new decoder on
    // the next play() and goes on from slot 42.
    resumePosition_ = playPosition_.load();
    // Cleared before the decoder is stopped, so that an onDecoderStop() caused by the pause does
    // not report the message as played to the end.
    active_ = false;
    clearDecoder();
    playPosition_ = 0;
}

// Without keepPosition the decoder stays attached and only the active flag drops; the player then
// gets the stop cookie at its next request for data. With it, the position is kept for a later
// play() and the decoder is taken away, but paused_ is not set as pause() does.
void MessageInContext::stop(bool keepPosition) {
    if (!keepPosition) {
        std::lock_guard guard(lock_);
        active_ = false;
        return;
    }
    std::shared_ptr<Decoder> taken;
    {
        std::lock_guard guard(lock_);
        if (active_) {
            resumePosition_ = playPosition_.load();
            active_ = false;
            taken = decoder();
            decoder_.set(nullptr);
            playPosition_ = 0;
        }
    }
    if (taken) {
        taken->stop();
        taken->setListener({});
    }
}

// The decoder is stopped outside the context's lock: its player may be asking
// for data under that lock at the same time.
void MessageInContext::stop() {
    clearDecoder();
    active_ = false;
}

void MessageInContext::close() {
    stop();
    std::lock_guard guard(lock_);
    setKey(nullptr);
    playPosition_ = 0;
}

// Moves only the resume point, which play() reads when it creates a decoder. With 100 slots and a
// jitter length of 8, playback will start at slot 92; with fewer slots than the length, at 0.
void MessageInContext::forward() {
    if (complete_ || active_) return;
    const auto stats = jitter();
    const int64_t length = stats ? stats->lengthInPackets() : 1;
    const int64_t position = slotCount() - length;
    resumePosition_ = position > 0 ? static_cast<int32_t>(position) : 0;
}

void MessageInContext::decoderStart() {
    // Once cleared, a later onDecoderReady() starts playback directly instead of waiting for the
    // jitter buffer.
    earlyAlert_ = false;
    if (const auto current = decoder()) current->start();
}

void MessageInContext::clearDecoder() {
    std::shared_ptr<Decoder> current;
    {
        std::lock_guard guard(lock_);
        current = decoder();
        // Taking the pointer out under the lock means that of two concurrent callers just one
        // stops the decoder; the other finds null.
        decoder_.set(nullptr);
    }
    if (!current) return;
    current->stop();
    current->setListener({});
}

// Reaches the current decoder only and is not remembered here; the next decoder gets the gain the
// client holds for the speaker.
void MessageInContext::setGain(int32_t gain) {
    std::shared_ptr<Decoder> current;
    {
        std::lock_guard guard(lock_);
        current = decoder();
    }
    if (current) current->setGain(gain);
}

void MessageInContext::setVolume(int32_t volume) {
    std::shared_ptr<Decoder> current;
    {
        std::lock_guard guard(lock_);
        current = decoder();
    }
    if (current) current->setVolume(volume);
}

double MessageInContext::getLevel() const {
    std::shared_ptr<Decoder> current;
    {
        std::lock_guard guard(lock_);
        current = decoder();
    }
    return current ? static_cast<double>(current->getLevel()) : -100.0;
}

// A paused message never times out. The time is renewed at each request from the player, even one
// that finds no data, so this measures a player that stopped asking, not a sender that stopped
// sending.
bool MessageInContext::isPlaybackTimedOut() const {
    return !paused_ && lastPlayTime_ + kPlaybackTimeout < TimeHelper::getServerSystemTime();
}

// Answers with a packet, the stop cookie, or null for "nothing yet". With 3 slots and position 2,
// this call returns slot 2 and moves to 3; the next returns the cookie if the message is complete,
// otherwise null with the position unchanged, so the same slot is tried again.
PacketData MessageInContext::onDecoderData(const std::shared_ptr<void>&) {
    lastPlayTime_ = TimeHelper::getServerSystemTime();
    std::lock_guard guard(lock_);
    if (!active_) return Player::stopCookie();
    const auto slots = audioData();
    const int32_t position = playPosition_;
    if (position < slots->size()) {
        // Advances for a lost slot too, so a gap is filled by the replacement packet and playback
        // does not stall on it.
        playPosition_ = position + 1;
        const auto slot = slots->getAtIndex(position);
        if (!slot || !*slot) return missingPacket_.get();
        return std::make_shared<const std::vector<uint8_t>>(**slot);
    }
    if (complete_) return Player::stopCookie();
    return nullptr;
}

// The slot the player asked for was late and is concealed: playback goes on with the
// next one, and the late packet, when it comes, is kept for the history but counted
// as late rather than played a packet behind the rest.
void MessageInContext::onDecoderDataConcealed(const std::shared_ptr<void>&) {
    std::lock_guard guard(lock_);
    const int32_t position = playPosition_;
    // The size is checked again because the packet may have arrived since the player asked; then
    // the position stays and the packet is still played.
    if (active_ && position >= audioData()->size()) playPosition_ = position + 1;
}

void MessageInContext::onDecoderReady(const std::shared_ptr<void>&) {
    if (earlyAlert_) {
        TLOG_INFO("[MIC] Decoder is ready. Playback will start later, when jitter buffer is filled");
        // A complete message gets no further packets to fill the buffer, so it starts without
        // waiting.
        if (active_ && complete_) {
            TLOG_INFO("[MIC] Message is complete. Start now");
            decoderStart();
        }
        return;
    }
    if (active_) {
        decoderStart();
    } else {
        clearDecoder();
    }
}

void MessageInContext::onDecoderStart(const std::shared_ptr<void>&) {
    playStartTime_ = kit::Clock::nowSinceReferenceDate();
}

void MessageInContext::onDecoderStop(const std::shared_ptr<void>&) {
    const auto current = decoder();
    const auto client = hub();
    // After clearDecoder() the field is already null, so a decoder removed that way does not
    // affect the stored gain.
    if (current && client && current->overloaded()) {
        const std::string speaker = getSpeakerUsername();
        const int32_t gain = client->getPlaybackAmplifierGain(speaker);
        TLOG_INFO("[MIC] A message from {} with gain {} dB came overloaded", speaker, gain);
        if (gain >= 1) {
            // The lowered value is kept per speaker and used by the next decoder play() creates:
            // 10 becomes 4, 4 becomes 0, and a gain of 0 or less is left alone.
            const int32_t lowered = std::max(0, gain - kOverloadGainStepDb);
            client->setPlaybackAmplifierGain(lowered, speaker);
            TLOG_INFO("[MIC] Set new gain to {} for user {}", lowered, speaker);
        }
    }
    if (active_) {
        if (const auto manager = engine()) manager->onMessageInPlayComplete(shared_from_this());
    }
}

void MessageInContext::onDecoderError(const std::shared_ptr<void>&) {
    TLOG_INFO("[MIC] onDecoderError active: {}", active_ ? 1 : 0);
    decoderError_ = true;
    // Reported before close(), which clears the active flag this check depends on.
    if (active_) {
        if (const auto manager = engine()) manager->onMessageInPlayComplete(shared_from_this());
    }
    close();
}

void MessageInContext::onPlayerPlaybackError(const std::shared_ptr<void>&) {
    // The first three errors each schedule a restart from slot 0, after 1, 2 and 3 seconds; the
    // fourth hands the failure to the engine.
    const int32_t count = ++playbackErrorCount_;
    if (count > kMaxPlaybackErrors) {
        TLOG_ERROR("[MIC] Give up attempts to start playback");
        if (const auto manager = engine()) manager->onPlayerPlaybackError(shared_from_this());
        return;
    }
    // Weak pointers keep a pending retry from prolonging the life of the message or the client; if
    // either is gone, the retry does nothing.
    std::weak_ptr<MessageInContext> weakSelf = weak_from_this();
    std::weak_ptr<TovikClient> weakHub = client_;
    kit::Clock::scheduleAfter(static_cast<double>(count), [weakSelf, weakHub] {
        const auto client = weakHub.lock();
        if (!client) return;
        client->runOnClientQueue([weakSelf] {
            if (const auto self = weakSelf.lock()) self->restart();
        });
    });
}

}  // namespace tovik
