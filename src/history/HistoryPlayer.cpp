/*
 * Plays one stored voice message at a time through a chain of callbacks. Opening an entry makes
 * its decoder and asks the history for the packets; their arrival prepares the decoder, its
 * readiness starts playback, and its pulls then walk the packets with a cursor until the stop
 * cookie ends them. Methods change the shared state under the lock and collect decoder calls and
 * delegate callbacks as steps, which run in the order they were added. Callbacks carry the entry
 * as context, so those of an entry no longer open can be told apart.
 */
#include "history/HistoryPlayer.h"

#include "audio/CodecFactory.h"
#include "audio/Decoder.h"
#include "audio/Player.h"
#include "contacts/ChannelUser.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// Whose gain a message plays with: the author who spoke on a channel, the sender
// of a direct message, nobody for one's own.
std::string sourceUsernameOf(const HistoryItemAudio& message) {
    // The cast fails for a message that is not a received one, which leaves the name empty.
    auto received = dynamic_cast<const HistoryItemAudioIn*>(&message);
    if (!received) return {};
    auto author = received->author();
    const std::string authorName = author ? author->name() : std::string();
    // A missing author and an author without a name both fall back to the sender.
    return authorName.empty() ? received->from().value_or(std::string()) : authorName;
}

}  // namespace

// The fallback source reads client_, not the parameter, which has been moved from by then. This
// needs client_ to stay declared before decoders_, since members are initialised in the order of
// their declaration.
HistoryPlayer::HistoryPlayer(std::shared_ptr<TovikClient> client, DecoderSource decoders)
    : client_(std::move(client)),
      decoders_(decoders ? std::move(decoders) : DecoderSource([factory = client_->getCodecFactory()](std::int32_t id) {
          return factory->createDecoder(CodecId(id));
      })) {}

HistoryPlayer::~HistoryPlayer() {
    if (decoder_) decoder_->setListener({});
}

void HistoryPlayer::setDelegate(std::weak_ptr<HistoryPlayerDelegate> delegate) {
    std::lock_guard guard(lock_);
    delegate_ = std::move(delegate);
}

// A speed other than 1500 or 1250 plays at normal tempo, so 1000 and 2000 both give 1.0.
float HistoryPlayer::speedToTempo(std::int32_t speed) {
    if (speed == 1500) return 1.5f;
    if (speed == 1250) return 1.25f;
    return 1.0f;
}

// The list is emptied afterwards, so running it a second time repeats nothing.
void HistoryPlayer::run(Steps& after) {
    for (auto& step : after) step();
    after.clear();
}

// The process-wide playing flag changes at once, while the callback only joins the steps. onReady
// and onChanged leave the flag as it is.
void HistoryPlayer::report(Steps& after, Report callback, std::shared_ptr<HistoryItemAudio> message) {
    if (callback == &HistoryPlayerDelegate::onStarted) playingAudio_ = true;
    if (callback == &HistoryPlayerDelegate::onPaused || callback == &HistoryPlayerDelegate::onStopped ||
        callback == &HistoryPlayerDelegate::onError)
        playingAudio_ = false;
    // The delegate is held weakly and looked up when the step runs; one that has gone by then is
    // skipped.
    after.push_back([delegate = delegate_, callback, message = std::move(message)] {
        if (auto target = delegate.lock()) ((*target).*callback)(message);
    });
}

// Compares addresses only: the context given to the decoder is the entry itself. With nothing open
// no context matches, not even a null one.
bool HistoryPlayer::isOpen(const std::shared_ptr<void>& context) const {
    return message_ && context.get() == static_cast<const void*>(message_.get());
}

// ---- Controls -----------------------------------------------------------------------

void HistoryPlayer::open(const std::shared_ptr<HistoryItemAudio>& message) {
    if (!message) return;
    Steps after;
    {
        std::lock_guard guard(lock_);
        // Opening the paused entry again keeps its decoder, packets and cursor; a different entry,
        // or the same one when not paused, is closed and read anew.
        if (message_ && paused_ && message_ == message) {
            playLocked(after);
            run(after);
            return;
        }
        // Closing first puts the old entry's reports ahead of those of the new one.
        if (message_) closeLocked(after);
        message->setActive(true);
        message_ = message;
        sourceUsername_ = sourceUsernameOf(*message);
        std::shared_ptr<History> history;
        if (message->isLive()) {
            // A live message gets no decoder and no read from the history.
            report(after, &HistoryPlayerDelegate::onError, message);
        } else {
            const auto codec = message->codec();
            auto decoder = decoders_(std::int32_t(TovikProtocol::parseAudioCodecString(codec)));
            // Without a decoder the packets are not requested; the entry stays the open one and
            // the delegate hears onStopped.
            if (!decoder) {
                TLOG_ERROR("[HP]->open failed to create {} decoder.", codec.value_or("").empty() ? "<unknown>" : *codec);
                report(after, &HistoryPlayerDelegate::onStopped, message);
                run(after);
                return;
            }
            // The decoder hands this context back in its callbacks, where isOpen compares it with
            // the open entry.
            decoder->setContext(message);
            decoder->setListener(weak_from_this());
            decoder_ = decoder;
            // The tempo is fixed now from the current speed; later changes reach the decoder
            // through setSpeed.
            after.push_back([decoder, tempo = speedToTempo(speed_)] { decoder->setTempo(tempo); });
            history = client_->getHistory();
            // Nothing could ever be read without a history: a failure, not an endless opening.
            if (!history) report(after, &HistoryPlayerDelegate::onError, message);
        }
        report(after, &HistoryPlayerDelegate::onChanged, message);
        opening_ = history != nullptr || message->isLive();
        if (history) {
            // The record gets a weak reference to the player, so a read under way need not keep
            // the player alive.
            auto record = std::make_shared<HistoryAudioEvents>(weak_from_this(), history, nullptr, nullptr);
            // Queued after onChanged, so the delegate learns of the entry before the read is
            // requested.
            after.push_back([history, message, record] { history->readAudioMessage(message, record); });
        }
    }
    run(after);
}

void HistoryPlayer::play() {
    Steps after;
    {
        std::lock_guard guard(lock_);
        playLocked(after);
    }
    run(after);
}

// Decoder, header and gain are captured by value, since a close may clear the members before the
// step runs. The gain is held within -40 to 40: a stored 55 is passed on as 40.
void HistoryPlayer::prepareLocked(Steps& after) {
    after.push_back([decoder = decoder_, header = header_, gain = client_->getPlaybackAmplifierGain(sourceUsername_)] {
        decoder->prepareAsync(header, std::clamp(gain, -40, 40));
    });
}

// Does nothing without a decoder. One that is not ready is prepared first, and onDecoderReady then
// comes back here; one that is ready resumes or starts.
void HistoryPlayer::playLocked(Steps& after) {
    if (!decoder_) {
        TLOG_INFO("[HP]->play Nil decoder");
        return;
    }
    // Cleared before anything is queued, as onDecoderData refuses packets while it is set.
    stopping_ = false;
    if (!readyToPlay_) {
        TLOG_INFO("[HP]->play Not ready to play -- prepare");
        prepareLocked(after);
        return;
    }
    opening_ = false;
    playing_ = true;
    // Playback counts as started only with the first pull or onDecoderStart; until then isPlaying
    // stays false.
    waitingData_ = true;
    if (paused_) {
        TLOG_INFO("[HP]->play Resuming playback");
        after.push_back([decoder = decoder_] { decoder->resume(); });
    } else {
        TLOG_INFO("[HP]->play Starting playback from beginning");
        after.push_back([decoder = decoder_] { decoder->start(); });
    }
    // Reset only after the branch above has used it to choose between resume and start.
    paused_ = false;
}

// The cursor and the ready flag are kept, so the next play resumes at the same packet without
// preparing again.
void HistoryPlayer::pause() {
    Steps after;
    {
        std::lock_guard guard(lock_);
        TLOG_INFO("[HP]->pause {}", message_ ? message_->itemId().value_or("") : "(null)");
        if (decoder_) after.push_back([decoder = decoder_] { decoder->pause(); });
        paused_ = true;
        playing_ = false;
        report(after, &HistoryPlayerDelegate::onPaused, message_);
    }
    run(after);
}

void HistoryPlayer::stop() {
    Steps after;
    {
        std::lock_guard guard(lock_);
        stopLocked(after);
    }
    run(after);
}

// Rewinds but keeps packets and header. As the ready flag is cleared, the next play prepares the
// decoder again without another read from the history.
void HistoryPlayer::stopLocked(Steps& after) {
    // Set before the decoder's stop is queued, so pulls that arrive meanwhile are turned away.
    stopping_ = true;
    opening_ = false;
    if (!message_) return;
    if (decoder_) after.push_back([decoder = decoder_] { decoder->stop(); });
    cursor_ = 0;
    position_ = 0;
    playing_ = paused_ = waitingData_ = readyToPlay_ = false;
    report(after, &HistoryPlayerDelegate::onStopped, message_);
}

void HistoryPlayer::close() {
    Steps after;
    {
        std::lock_guard guard(lock_);
        closeLocked(after);
    }
    run(after);
}

void HistoryPlayer::closeLocked(Steps& after) {
    TLOG_INFO("[HP]->close {} live: {}", message_ ? message_->itemId().value_or("") : "(null)",
              message_ && message_->isLive() ? "YES" : "NO");
    // Must come before message_ is cleared, since stopLocked reports nothing without an entry. A
    // paused or still waiting entry is closed without onStopped.
    if (playing_ && !waitingData_) stopLocked(after);
    if (message_) message_->setActive(false);
    message_ = nullptr;
    if (decoder_) {
        // The listener is taken away before the stop is queued, so the discarded decoder has no
        // player to report to.
        decoder_->setListener({});
        after.push_back([decoder = decoder_] { decoder->stop(); });
        decoder_ = nullptr;
    }
    missingPacket_ = nullptr;
    header_.clear();
    packets_.clear();
    hasData_ = false;
    playing_ = paused_ = readyToPlay_ = waitingData_ = false;
    position_ = 0;
    cursor_ = 0;
    packetDuration_ = 0;
    opening_ = false;
    report(after, &HistoryPlayerDelegate::onChanged, nullptr);
}

// ---- Queries ------------------------------------------------------------------------

double HistoryPlayer::getPosition() {
    std::shared_ptr<Decoder> decoder;
    {
        std::lock_guard guard(lock_);
        decoder = decoder_;
    }
    // The decoder is asked between the two locks, not under either. Without a decoder the stored
    // position is returned, which a close has set to 0.
    const double position = decoder ? decoder->position() : 0;
    std::lock_guard guard(lock_);
    if (decoder) position_ = position;
    return position_;
}

bool HistoryPlayer::isPlaying() const {
    std::lock_guard guard(lock_);
    return playing_ && !waitingData_;
}

bool HistoryPlayer::isPaused() const {
    std::lock_guard guard(lock_);
    return paused_;
}

bool HistoryPlayer::isOpened() const {
    std::lock_guard guard(lock_);
    return message_ != nullptr;
}

bool HistoryPlayer::opening() const {
    std::lock_guard guard(lock_);
    return opening_;
}

void HistoryPlayer::setSpeed(std::int32_t speed) {
    std::shared_ptr<Decoder> decoder;
    {
        std::lock_guard guard(lock_);
        // An unchanged speed does not touch the decoder. A new one is stored even with nothing
        // open, and the next open uses it.
        if (speed == speed_) return;
        speed_ = speed;
        decoder = decoder_;
    }
    if (decoder) decoder->setTempo(speedToTempo(speed));
}

std::int32_t HistoryPlayer::speed() const {
    std::lock_guard guard(lock_);
    return speed_;
}

// ---- Reading back -------------------------------------------------------------------

bool HistoryPlayer::onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                            const std::shared_ptr<HistoryItemAudio>& message) {
    std::lock_guard guard(lock_);
    // False once the entry has been closed or replaced, which tells the history that its read is
    // no longer wanted.
    return message && message == message_;
}

void HistoryPlayer::onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&,
                                            const std::shared_ptr<HistoryItemAudio>& message,
                                            std::optional<std::vector<uint8_t>> header, int32_t packetDuration,
                                            std::shared_ptr<AudioPacketQueue> data) {
    Steps after;
    {
        std::lock_guard guard(lock_);
        // A read that ends after a close or after another open is dropped here, before it can
        // overwrite the state of the entry now open.
        if (!message || message != message_ || !decoder_) return;
        stopping_ = false;
        decoder_->setPacketDuration(packetDuration);
        packetDuration_ = packetDuration;
        missingPacket_ = decoder_->getMissingPacket();
        // An empty packet stands in when the decoder offers none. A null one would make
        // onDecoderData answer a gap with the stop cookie and end the message there.
        if (!missingPacket_) missingPacket_ = std::make_shared<const std::vector<uint8_t>>();
        header_ = header.value_or(std::vector<uint8_t>());
        packets_.clear();
        hasData_ = data != nullptr;
        if (data)
            data->read([&](const AudioPacketQueue::Packets& packets) {
                // The bytes are copied while the queue grants access. Empty slots keep their place
                // as null, so gaps do not shift the packets after them.
                packets_.reserve(packets.size());
                for (const AudioPacketQueue::Bytes packet : packets)
                    packets_.push_back(packet ? std::make_shared<const std::vector<uint8_t>>(packet->begin(), packet->end())
                                              : nullptr);
            });
        // Leads on to onDecoderReady, which starts playback, so an opened entry plays without a
        // call to play.
        prepareLocked(after);
    }
    run(after);
}

// ---- The decoder ------------------------------------------------------------------

PacketData HistoryPlayer::onDecoderData(const std::shared_ptr<void>& context) {
    // Tested before the lock is taken, so a pull during a stop returns without waiting for it.
    if (stopping_) return nullptr;
    Steps after;
    PacketData packet;
    {
        std::lock_guard guard(lock_);
        if (waitingData_) {
            waitingData_ = false;
            report(after, &HistoryPlayerDelegate::onStarted, isOpen(context) ? message_ : nullptr);
        }
        if (hasData_ && cursor_ < packets_.size()) {
            // A gap is answered with the missing packet and still advances the cursor. With slots
            // A, empty, B the pulls get A, the missing packet, B and then the stop cookie.
            packet = packets_[cursor_] ? packets_[cursor_] : missingPacket_;
            ++cursor_;
        }
    }
    run(after);
    return packet ? packet : Player::stopCookie();
}

void HistoryPlayer::onDecoderReady(const std::shared_ptr<void>& context) {
    Steps after;
    {
        std::lock_guard guard(lock_);
        TLOG_INFO("[HP]->onDecoderReady, cursor: {}", cursor_);
        // A decoder of an entry since closed must not mark the present one as ready.
        if (!isOpen(context)) return;
        readyToPlay_ = true;
        report(after, &HistoryPlayerDelegate::onReady, message_);
        playLocked(after);
    }
    run(after);
}

void HistoryPlayer::onDecoderStart(const std::shared_ptr<void>& context) {
    Steps after;
    {
        std::lock_guard guard(lock_);
        // Either this callback or the first pull ends the wait, whichever comes first.
        waitingData_ = false;
        report(after, &HistoryPlayerDelegate::onStarted, isOpen(context) ? message_ : nullptr);
    }
    run(after);
}

void HistoryPlayer::onDecoderStop(const std::shared_ptr<void>& context) {
    TLOG_INFO("[HP]->onDecoderStop");
    Steps after;
    {
        std::lock_guard guard(lock_);
        // The end of the message rewinds it like stop; a late stop from a former entry leaves the
        // present one alone.
        if (isOpen(context)) stopLocked(after);
    }
    run(after);
}

// Playback is stopped before the error is queued, so the delegate hears onStopped and then
// onError. With nothing open only onError is sent, with a null entry.
void HistoryPlayer::failed(const char* line) {
    TLOG_ERROR("{}", line);
    Steps after;
    {
        std::lock_guard guard(lock_);
        stopLocked(after);
        report(after, &HistoryPlayerDelegate::onError, message_);
    }
    run(after);
}

void HistoryPlayer::onDecoderError(const std::shared_ptr<void>&) { failed("[HP]->onDecoderError"); }

void HistoryPlayer::onPlayerPlaybackError(const std::shared_ptr<void>&) { failed("[HP]->onPlaybackError"); }

}  // namespace tovik
