/*
 * Runs an encoder to capture voice packets and a decoder to play them back, passing progress to a
 * delegate. Recording goes from startRecorder through onEncoderReady and a delayed timer to
 * ensureRecorderStarted; packets then land both in recordedData_, as serialized bytes, and in
 * playbackAudioData_, as they came. Playback goes from playRecordedAudio to onDecoderReady, after
 * which the decoder pulls packets through onDecoderData until it gets the stop cookie. Both
 * directions share lock_, which has to be recursive because methods holding it call others that
 * take it again.
 */
#include "audio/PlayerRecorderHelper.h"

#include "audio/CodecFactory.h"
#include "audio/RecordedVoiceData.h"
#include "hub/Alerter.h"
#include "hub/AudioHost.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

namespace tovik {

// The constructor is private, so make_shared cannot reach it. Shared ownership is required: the
// listeners and the start timer are built on weak_from_this().
std::shared_ptr<PlayerRecorderHelper> PlayerRecorderHelper::initWithCodec(CodecId codec) {
    return std::shared_ptr<PlayerRecorderHelper>(new PlayerRecorderHelper(codec));
}

PlayerRecorderHelper::~PlayerRecorderHelper() {
    if (encoderStartTimer_) kit::Clock::cancel(*encoderStartTimer_);
}

void PlayerRecorderHelper::setDelegate(std::weak_ptr<PlayerRecorderHelperDelegate> delegate) {
    std::lock_guard lock(lock_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<PlayerRecorderHelperDelegate> PlayerRecorderHelper::delegate() {
    std::lock_guard lock(lock_);
    return delegate_.lock();
}

// The queued block does nothing but hold the reference, so dropping the block on runner_ drops the
// object there.
void PlayerRecorderHelper::retire(std::shared_ptr<void> object) {
    if (object) runner_.runAsync([object = std::move(object)] {});
}

// --- Recording ---

void PlayerRecorderHelper::startRecorder() {
    std::shared_ptr<Encoder> previous;
    {
        std::lock_guard lock(lock_);
        previous = encoder_;
    }
    // The old encoder is stopped first and its listener cleared afterwards, so its late reports
    // cannot add packets to the new recording or change its flags.
    if (previous) {
        stopRecorder();
        previous->setListener({});
    }
    // Nothing has been reset yet: if no encoder can be made, the bytes and packets of the last
    // recording stay available.
    const auto encoder = Tovik::getClient()->getCodecFactory()->createEncoder(codecType_, kRecordingRank);
    if (!encoder) return;
    std::int32_t gain = 0;
    {
        std::lock_guard lock(lock_);
        retire(std::move(encoder_));
        playbackAudioData_.emplace();
        startEncoder_ = false;
        encoderReady_ = false;
        stoppedBeforeReady_ = false;
        encoder_ = encoder;
        encoder_->setListener(weak_from_this());
        const auto header = encoder_->getHeader().value_or(std::vector<std::uint8_t>{});
        codecHeader_ = header;
        // The data opens with the header's length and the frame duration, then the header itself.
        // A 3-byte header with 20 ms frames gives 03 00 14 00 and the 3 bytes.
        recordedData_ = RecordedVoiceData::set(static_cast<std::int32_t>(codecHeader_.size()), encoder_->getFrameDuration());
        recordedData_.insert(recordedData_.end(), header.begin(), header.end());
        packetDuration_ = encoder_->getPacketDuration();
        gain = AudioHost::recordAmplifierGain();
    }
    // Called with lock_ free, since the encoder's reports take the lock themselves.
    encoder->prepareAsync(gain);
}

void PlayerRecorderHelper::stopRecorder() {
    std::shared_ptr<Encoder> encoder;
    bool ready = false;
    {
        // Only the state changes happen under the lock. The encoder is stopped after it is
        // released, because that may wait for a queue whose callback is itself waiting for lock_.
        std::lock_guard lock(lock_);
        encoder = encoder_;
        ready = encoderReady_;
        // A start still pending would turn the microphone on again after this stop.
        if (encoderStartTimer_) kit::Clock::cancel(*encoderStartTimer_);
        encoderStartTimer_.reset();
        startEncoder_ = false;
        // Nor may a readiness that comes after this stop start it.
        stoppedBeforeReady_ = !ready;
    }
    if (encoder)
        encoder->stop();
    else
        TLOG_INFO("[PRH] Recorder: stopRecorder encoder is nil");
    if (!ready) {
        // It never reported ready, so it will not report a stop either.
        TLOG_INFO("[PRH] Recorder: encoder is badly implemented");
        onEncoderStop();
    }
}

void PlayerRecorderHelper::onEncoderReady() {
    {
        std::lock_guard lock(lock_);
        encoderReady_ = true;
        if (stoppedBeforeReady_) return;
        startEncoder_ = true;
    }
    checkStartState();
    if (auto alerter = AudioHost::currentAlerter()) alerter->onMessageOutBegin({});
}

// Turns one readiness into at most one pending start. startEncoder_ is used up here, and a timer
// already waiting is kept rather than doubled. The timer holds a weak reference, so it does not
// keep the helper alive.
void PlayerRecorderHelper::checkStartState() {
    std::lock_guard lock(lock_);
    if (!encoder_ || !startEncoder_) return;
    startEncoder_ = false;
    encoderIsEncoding_ = false;
    if (encoderStartTimer_) return;
    encoderStartTimer_ = runner_.queue()->after(kRecordStartDelaySeconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->ensureRecorderStarted();
    });
}

void PlayerRecorderHelper::ensureRecorderStarted() {
    std::lock_guard lock(lock_);
    // The timer has fired, so its id is dropped; otherwise checkStartState would take it for a
    // pending start and schedule nothing.
    encoderStartTimer_.reset();
    if (encoder_ && !encoderIsEncoding_) {
        encoder_->start();
        // Set without waiting for onEncoderStart, so isRecording() is true from here on.
        encoderIsEncoding_ = true;
    }
}

void PlayerRecorderHelper::onEncoderStart() {
    {
        std::lock_guard lock(lock_);
        encoderIsEncoding_ = true;
    }
    if (auto target = delegate()) target->onRecorderDidStart();
}

void PlayerRecorderHelper::onEncoderData(const PacketData& data, std::int32_t length) {
    // Lengths are stored in 16 bits: 65535 still fits as FF FF, while 65536 would be written as 00
    // 00 and break the parsing of all records after it.
    if (!data || length < 1 || data->size() < std::size_t(length) || data->size() >= 65536) return;
    std::lock_guard lock(lock_);
    // A record is the length and packet duration followed by the bytes: 300 bytes of 60 ms start
    // with 2C 01 3C 00. Only the first length bytes go into the record, whereas the playback list
    // keeps the whole packet.
    const auto record = RecordedVoiceData::set(length, packetDuration_);
    recordedData_.insert(recordedData_.end(), record.begin(), record.end());
    recordedData_.insert(recordedData_.end(), data->begin(), data->begin() + length);
    if (playbackAudioData_) playbackAudioData_->push_back(data);
}

void PlayerRecorderHelper::onEncoderStop() {
    if (auto target = delegate()) target->onRecorderDidStop();
    std::lock_guard lock(lock_);
    encoderIsEncoding_ = false;
}

void PlayerRecorderHelper::encoderError() {
    std::shared_ptr<Encoder> encoder;
    {
        std::lock_guard lock(lock_);
        encoder = std::move(encoder_);
        // Makes a later stopRecorder() skip its own stop report, as the delegate hears of the
        // error instead.
        encoderReady_ = true;
    }
    if (encoder) {
        encoder->stop();
        retire(std::move(encoder));
    }
    if (auto target = delegate()) target->onRecorderHasError();
}

// --- Playback ---

void PlayerRecorderHelper::playRecordedAudio() {
    std::lock_guard lock(lock_);
    if (!playbackAudioData_) {
        TLOG_ERROR("[PRH] PlayRecordedAudio: No recording!");
        return;
    }
    closeDecoder();
    decoder_ = Tovik::getClient()->getCodecFactory()->createDecoder(codecType_);
    if (!decoder_) {
        TLOG_ERROR("[PRH] PlayRecordedAudio: failed to create decoder");
        return;
    }
    decoder_->setListener(weak_from_this());
    decoder_->setPacketDuration(packetDuration_);
    missingPacket_ = decoder_->getMissingPacket();
    // onDecoderData hands this packet out in place of a null or empty one, so there has to be one
    // even if the decoder offers none.
    if (!missingPacket_) missingPacket_ = std::make_shared<const std::vector<std::uint8_t>>(1, std::uint8_t{0});
    // Here the flag means that playback is still wanted, not that the decoder has reported.
    // stopDecoder() clears it, which is how onDecoderReady learns of a stop made during
    // preparation.
    decoderReady_ = true;
    // An error reported from within prepareAsync leads to closeDecoder(), which empties decoder_;
    // this copy keeps the object alive until the call returns.
    const auto decoder = decoder_;
    decoder->prepareAsync(codecHeader_, AudioHost::playbackAmplifierGain());
}

void PlayerRecorderHelper::onDecoderReady(const std::shared_ptr<void>&) {
    std::lock_guard lock(lock_);
    if (decoderReady_) {
        // Set before the start, because onDecoderData answers with the stop cookie while this is
        // false and the decoder may ask for data before it reports its start.
        decoderIsDecoding_ = true;
        startDecoder();
        return;
    }
    // Stopped while preparing.
    if (decoder_) {
        decoder_->stop();
        retire(std::move(decoder_));
    }
}

void PlayerRecorderHelper::startDecoder() {
    std::lock_guard lock(lock_);
    playPosition_ = 0;
    if (decoder_) decoder_->start();
}

void PlayerRecorderHelper::onDecoderStart(const std::shared_ptr<void>&) {
    {
        std::lock_guard lock(lock_);
        decoderIsDecoding_ = true;
    }
    if (auto target = delegate()) target->onPlayerDidStart();
}

void PlayerRecorderHelper::onDecoderStop(const std::shared_ptr<void>&) {
    bool decoding = false;
    {
        std::lock_guard lock(lock_);
        decoding = decoderIsDecoding_;
    }
    // True when playback ended by itself, for example after the last packet. After stopPlayer()
    // the flag is already false and the decoder is not stopped again.
    if (decoding) stopDecoder();
    if (auto target = delegate()) target->onPlayerDidStop();
}

PacketData PlayerRecorderHelper::onDecoderData(const std::shared_ptr<void>&) {
    std::lock_guard lock(lock_);
    if (!decoderIsDecoding_) {
        TLOG_ERROR("[PRH] Stop player -- the message is not active");
        return Player::stopCookie();
    }
    const std::size_t count = playbackAudioData_ ? playbackAudioData_->size() : 0;
    // With three packets, the first three calls return indexes 0 to 2 and the fourth returns the
    // stop cookie.
    if (playPosition_ >= count) return Player::stopCookie();
    PacketData packet = (*playbackAudioData_)[playPosition_++];
    return packet && !packet->empty() ? packet : missingPacket_;
}

// Keeps decoder_ and its listener, so the decoder's stop report still reaches the delegate;
// closeDecoder() is the one that lets go of both.
void PlayerRecorderHelper::stopDecoder() {
    std::lock_guard lock(lock_);
    if (decoder_) decoder_->stop();
    decoderIsDecoding_ = false;
    decoderReady_ = false;
}

void PlayerRecorderHelper::closeDecoder() {
    std::lock_guard lock(lock_);
    stopDecoder();
    if (decoder_) {
        decoder_->stop();
        decoder_->setListener({});
        retire(std::move(decoder_));
    }
    playPosition_ = 0;
}

void PlayerRecorderHelper::decoderError() {
    closeDecoder();
    if (auto target = delegate()) target->onPlayerHasError();
}

// --- State ---

bool PlayerRecorderHelper::isRecording() {
    std::lock_guard lock(lock_);
    return encoderIsEncoding_;
}

bool PlayerRecorderHelper::isPlaying() {
    std::lock_guard lock(lock_);
    return decoderIsDecoding_;
}

bool PlayerRecorderHelper::hasVoiceData() {
    std::lock_guard lock(lock_);
    // Already true once startRecorder() has written the header, before any packet arrives.
    return !recordedData_.empty();
}

void PlayerRecorderHelper::resetVoiceData() {
    std::lock_guard lock(lock_);
    recordedData_.clear();
}

std::vector<std::uint8_t> PlayerRecorderHelper::getVoiceData() {
    std::lock_guard lock(lock_);
    return recordedData_;
}

// With 20 ms frames, 50 packets give 20 * 50 / 200 = 5 seconds. The result is 0 without an
// encoder, as after encoderError(), even if packets are held.
float PlayerRecorderHelper::totalPlaybackTime() {
    std::lock_guard lock(lock_);
    if (!encoder_) return 0.0f;
    const auto packets = static_cast<std::int32_t>(playbackAudioData_ ? playbackAudioData_->size() : 0);
    return static_cast<float>(encoder_->getFrameDuration() * packets / 200);
}

std::shared_ptr<Encoder> PlayerRecorderHelper::encoder() {
    std::lock_guard lock(lock_);
    return encoder_;
}

std::shared_ptr<Decoder> PlayerRecorderHelper::decoder() {
    std::lock_guard lock(lock_);
    return decoder_;
}

// Picks the source under the lock but asks it for the level afterwards, since that call may wait
// for an audio queue. Recording takes precedence over playback.
float PlayerRecorderHelper::getLevel() {
    std::shared_ptr<Encoder> encoder;
    std::shared_ptr<Decoder> decoder;
    {
        std::lock_guard lock(lock_);
        if (encoderIsEncoding_) encoder = encoder_;
        if (decoderIsDecoding_) decoder = decoder_;
    }
    if (encoder) return encoder->getLevel();
    if (decoder) return decoder->getLevel();
    return -100.0f;
}

}  // namespace tovik
