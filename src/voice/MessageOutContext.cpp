/*
 * Carries one voice message from configuration through recording to the audio stream. A configure
 * method sets the contact, the encoder and the begin request. Encoder readiness and the begin
 * outcome may then arrive in either order, and both lead to checkState, which starts the message
 * once its conditions hold. Recorded packets go into the shared audio data first, and send takes
 * them from there by sendPosition_, so packets recorded before a connection wait their turn. Code
 * that needs both locks must take sendLock_ before lock_.
 */
#include "voice/MessageOutContext.h"

#include "audio/Encoder.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ChannelUser.h"
#include "foundation/AesKey.h"
#include "foundation/EncipherImpl.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudioOutContext.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "transport/AudioStream.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"
#include "voice/MessageTunnel.h"
#include "voice/NetworkMessageBegin.h"

#include <cmath>

namespace tovik {

// The history entry is filled in after construction because it is handed a shared pointer to the
// context, which does not exist while the constructor runs.
std::shared_ptr<MessageOutContext> MessageOutContext::initWithClient(std::shared_ptr<TovikClient> client) {
    std::shared_ptr<MessageOutContext> context(new MessageOutContext(std::move(client)));
    auto item = std::make_shared<HistoryItemAudioOutContext>();
    item->setMessageOutContext(context);
    item->setItemId(History::generateId());
    item->setRead(true);
    item->setLive(true);
    item->setTimestamp(TimeHelper::getServerSystemDate());
    item->setStatus(DeliveryStatus::Recorded, TimeHelper::getServerSystemTime());
    context->historyItemAudioOut_.set(std::move(item));
    return context;
}

std::shared_ptr<MessageOutContext> MessageOutContext::initWithClient(std::shared_ptr<TovikClient> client,
                                                                     std::shared_ptr<HistoryItemAudioOut> historyItem,
                                                                     CloseBlock dispatchBlock) {
    std::shared_ptr<MessageOutContext> context(new MessageOutContext(std::move(client)));
    // configureRetry does not set the type, so this assignment is what sends checkStartState, send
    // and onConnectOver down their retry branches.
    context->messageType_ = MessageOutTypeRetry;
    context->historyItemAudioOut_.set(std::move(historyItem));
    context->closeBlock_.set(std::move(dispatchBlock));
    return context;
}

// history_ is initialized from client_, which works because client_ is declared first in the
// class; swapping the two fields would read an unset pointer. A null client gives a null history.
MessageOutContext::MessageOutContext(std::shared_ptr<TovikClient> client)
    : client_(std::move(client)), history_(client_ ? client_->getHistory() : nullptr) {
    // Gives the context an empty packet store from the start, since onEncoderData and send use
    // audioData() without a null check.
    setAudioData(std::make_shared<AudioData>());
}

MessageOutContext::~MessageOutContext() { stopTimer(); }

std::string MessageOutContext::messageTypeToString(int32_t type) {
    switch (type) {
        case MessageOutTypeLive: return "Live";
        case MessageOutTypeOffline: return "Offline";
        case MessageOutTypeRetry: return "Retry";
        default: return "???";
    }
}

std::string MessageOutContext::messageOutErrorToString(int32_t error) {
    switch (error) {
        case MessageOutErrorControlledAccess: return "ControlledAccess";
        case MessageOutErrorMicrophoneDevice: return "MicrophoneDevice";
        case MessageOutErrorOfflineLimit: return "OfflineLimit";
        case MessageOutErrorInboxFull: return "InboxFull";
        default: return "Unknown";
    }
}

// ---- Configuration ---------------------------------------------------------------------

void MessageOutContext::takeEncoderDetails(const std::shared_ptr<Encoder>& encoder) {
    // Without an encoder the packet duration and codec details set earlier stay as they are.
    if (!encoder) return;
    setPacketDuration(encoder->getPacketDuration());
    setCodecName(encoder->getName());
    setCodecHeader(encoder->getHeader());
}

void MessageOutContext::countLive() {
    // exchange returns the previous value, so configuring a context as live twice raises the
    // engine's count once.
    if (liveAccounted_.exchange(true)) return;
    client_->getMessageManager()->increaseLiveMessageCount();
}

void MessageOutContext::uncountLive() {
    // Lowers the count only if this context raised it, so an offline message that was never live
    // leaves the count alone.
    if (!liveAccounted_.exchange(false)) return;
    client_->getMessageManager()->decreaseLiveMessageCount();
}

void MessageOutContext::configureLive(const std::shared_ptr<Contact>& contact,
                                      const std::optional<std::string>& subChannel,
                                      const std::shared_ptr<ChannelUser>& channelUser, int32_t roles,
                                      const std::shared_ptr<Encoder>& encoder,
                                      const std::shared_ptr<NetworkMessageBegin>& networkMessageBegin,
                                      const std::optional<std::string>& eid) {
    std::lock_guard lock(lock_);
    setContact(contact);
    // An asynchronous message may start recording before the begin request is answered. That takes
    // a history, a user contact that is not the echo contact, and the configuration switch, all
    // together.
    async_ = history_ && contact->cType() == ContactTypeUser && !contact->isEcho() &&
             TovikConfig::get()->asynchronousMode();
    supportsOffline_ = contact->supportsOfflineAudio();
    setSubChannel(subChannel);
    encoder_.set(encoder);
    messageBegin_.set(networkMessageBegin);
    setChannelUserRoles(roles);
    setChannelUser(channelUser);
    eid_.set(eid);
    // The context holds the encoder strongly, so it passes itself as a weak reference; a strong
    // one back would keep both alive in a cycle.
    if (encoder) encoder->setListener(weak_from_this());
    tunnel_.set(nullptr);
    messageType_ = MessageOutTypeLive;
    contact->disableTunnel(true);
    if (auto item = getHistoryItem())
        item->setContact(contact, subChannel, channelUser ? std::optional<std::string>(channelUser->name()) : std::nullopt);
    takeEncoderDetails(encoder);
    countLive();
}

void MessageOutContext::configureOffline(const std::shared_ptr<Contact>& contact,
                                         const std::shared_ptr<Encoder>& encoder) {
    {
        std::lock_guard lock(lock_);
        setContact(contact);
        setSubChannel(std::nullopt);
        setChannelUser(nullptr);
        setChannelUserRoles(0);
        encoder_.set(encoder);
        // Must be null for the call at the end of this method: onConnectSuccedeed compares its
        // request with this field, and null matches null.
        messageBegin_.set(nullptr);
        tunnel_.set(nullptr);
        messageType_ = MessageOutTypeOffline;
        takeEncoderDetails(encoder);
        if (auto item = getHistoryItem()) item->setContact(contact, std::nullopt, std::nullopt);
        uncountLive();
    }
    // Marks the message connected without a network, so that recording can start; with a null
    // address no stream is opened. The call sits outside the block above because
    // onConnectSuccedeed takes sendLock_ before lock_, and entering it with lock_ held would
    // reverse that order and could deadlock with send.
    onConnectSuccedeed(nullptr, nullptr, std::nullopt);
}

void MessageOutContext::configureRetry(const std::shared_ptr<Contact>& contact, int32_t duration,
                                       const std::shared_ptr<AudioData>& data,
                                       const std::shared_ptr<NetworkMessageBegin>& messageBegin) {
    std::lock_guard lock(lock_);
    setContact(contact);
    messageBegin_.set(messageBegin);
    supportsOffline_ = contact->supportsOfflineAudio();
    setPacketDuration(duration);
    auto copy = std::make_shared<AudioData>();
    copy->copyFrom(data.get());
    setAudioData(std::move(copy));
    // A retry has no encoder to report ready, so the flag is raised by hand. The next checkState
    // after the connection then goes ahead.
    startEncoder_ = true;
}

void MessageOutContext::setKey(const std::shared_ptr<AesKey>& key) {
    std::lock_guard lock(lock_);
    keyValue_.set(key);
    // A null key removes the encipher, and send then writes packets as they are stored.
    if (key) {
        auto encipher = std::make_shared<EncipherImpl>();
        encipher->setKey(key);
        // Published only after it has its key, because getEncipher reads the field without lock_.
        encipher_.set(std::move(encipher));
    } else {
        encipher_.set(nullptr);
    }
}

void MessageOutContext::prepareEncoder() {
    // A repeated call does not prepare the encoder again; it only checks whether the message can
    // start by now.
    if (preparedEncoder_) return checkState();
    const auto encoder = encoder_.get();
    if (!encoder) return;
    // Set after the null check, so a call made before an encoder is configured can be repeated
    // later.
    preparedEncoder_ = true;
    encoder->setListener(weak_from_this());
    encoder->prepareAsync(client_->getRecordAmplifierGain());
}

// ---- Start of recording ----------------------------------------------------------------

void MessageOutContext::checkState() {
    // Called from both sides: if the encoder is ready first, the connection triggers the start,
    // and the other way round. An asynchronous message needs only startEncoder_.
    if ((connected_ || async_) && startEncoder_) checkStartState();
}

void MessageOutContext::checkStartState() {
    if (!startEncoder_) return;
    if (messageType_ == MessageOutTypeRetry) {
        if (!connected_) return;
        // Cleared before the work is queued, so a further checkState does not queue the switch
        // again.
        startEncoder_ = false;
        const auto loop = client_->getClientRunloop();
        auto self = shared_from_this();
        // Runs the switch on the client run loop; if there is no loop or it does not accept the
        // block, the switch happens right here instead.
        if (!loop || !loop->perform([self] { self->switchToBackground(); })) switchToBackground();
        return;
    }
    if (!connected_ && !async_) return;
    {
        std::lock_guard lock(lock_);
        // Returns with startEncoder_ still set, so a later check can start the message once an
        // encoder is present.
        if (!encoder_.get()) return;
        startEncoder_ = false;
    }
    client_->getMessageManager()->onMessageOutBegin(shared_from_this());
}

void MessageOutContext::onAlertCompleted() { onAlertCompletedRun(); }

void MessageOutContext::onAlertCompletedRun() {
    std::lock_guard start(startLock_);
    // A second alert completion changes nothing: the encoder is not started again and startTime_
    // keeps its first value.
    if (encoderStarted_) return;
    startTime_ = kit::Clock::nowSinceReferenceDate();
    if (const auto encoder = encoder_.get()) encoder->start();
    encoderStarted_ = true;
    client_->onMessageStateChanged();
}

// ---- Encoder callbacks -----------------------------------------------------------------

void MessageOutContext::onEncoderReady() {
    // Both flags are set before the check, which reads startEncoder_; encoderReady_ is read by
    // isConnected and by onConnectSuccedeed.
    startEncoder_ = true;
    encoderReady_ = true;
    checkState();
}

void MessageOutContext::onEncoderStart() {
    // encoderRunning_ is a plain bool that stop waits on through encoderStop_, so it changes only
    // under this mutex.
    std::lock_guard lock(encoderStopMutex_);
    encoderRunning_ = true;
}

int32_t MessageOutContext::offlineLimitMs() const {
    return client_ ? client_->getOfflineVoiceMessageDuration() : TovikClient::kDefaultOfflineVoiceMessageDuration;
}

bool MessageOutContext::offlineLimitApplies() const {
    return messageType_ == MessageOutTypeOffline || alternate_;
}

void MessageOutContext::onEncoderData(const PacketData& data, int32_t length) {
    const auto packets = audioData();
    if (closed_ && packets->empty()) return;  // a stray packet after close
    // The copy below reads length bytes from the buffer, so a length beyond its size must be
    // turned away here.
    if (!data || length <= 0 || data->size() < static_cast<size_t>(length)) return;
    if (!keepsTunnelOrGoesOffline()) return stopRecordingAtLimit();
    // The count before this packet is also the index the packet will get, hence n + 1 wherever it
    // is included.
    const int64_t n = packets->size();
    const int64_t limit = offlineLimitMs();
    const int64_t withThis = int64_t(packetDuration()) * (n + 1);
    // Turns away a packet that arrives when the store is already full. The check after sending
    // stops the recording as soon as packet 65536 is stored, when n is 65535.
    if (n >= kMaxPackets) {
        TLOG_INFO("[MOC]->OED Reached limit of audio message size");
        return stopRecordingAtLimit();
    }
    if (offlineLimitApplies() && withThis > limit) {
        TLOG_INFO("[MOC]->OED Reached limit of offline audio message duration");
        return stopRecordingAtLimit();
    }
    {
        std::lock_guard lock(lock_);
        AudioPacket copy(std::vector<uint8_t>(data->begin(), data->begin() + length));
        // The entry is added to the history with the first packet, so a press that records nothing
        // is not filed here. The counters restart at the same moment.
        if (n == 0) {
            if (const auto history = client_->getHistory()) history->addAudioOut(getHistoryItem());
            updateHistoryRecentStatus();
            recordDataAmount_ = 0;
            recordBitrate_ = 0;
            recordPackets_ = 0;
        }
        recordDataAmount_ += length;
        ++recordPackets_;
        const auto encoder = encoder_.get();
        const int64_t elapsed = int64_t(encoder ? encoder->getPacketDuration() : packetDuration()) * (n + 1);
        // Bytes times 1000 over milliseconds gives bytes per second: three packets of 60 bytes at
        // 20 ms each give 180 * 1000 / 60 = 3000. The test on elapsed prevents a division by zero.
        if (elapsed >= 1) recordBitrate_ = static_cast<int32_t>(std::trunc(recordDataAmount_ * 1000 / elapsed));
        if (const auto tunnel = tunnel_.get()) {
            tunnel->resetLastUsed();
            // Keeps the tunnel's numbering in step with the stored packets: with a first id of
            // 100, the packet at index 2 makes the last id 102.
            tunnel->setLastPacketId(tunnel->firstPacketId() + static_cast<int32_t>(n));
        }
        packets->add(copy);
    }
    // Called after lock_ is released, because send takes sendLock_ first. Before the connection
    // the packet simply stays stored.
    if (connected_) send();
    if (n + 1 >= kMaxPackets) {
        TLOG_INFO("[MOC]->OED Reached limit of audio message size");
        return stopRecordingAtLimit();
    }
    // Looks one packet ahead, so recording ends at the last packet that fits. With 60 ms packets
    // and a limit of 150, the first leaves room (60 + 60 = 120), while after the second 120 + 60 =
    // 180 exceeds it and recording stops at 120 ms.
    if (offlineLimitApplies() && withThis + packetDuration() > limit) {
        TLOG_INFO("[MOC]->OED Reached limit of offline audio message duration");
        stopRecordingAtLimit();
    }
}

void MessageOutContext::stopRecordingAtLimit() {
    if (stopped_) return;
    TLOG_INFO("[MOC]->OED Stopping");
    stop();
    const auto& engine = client_->getMessageManager();
    // The engine may already be on another message, so it is told to end its current one only if
    // that is this context.
    if (engine->getActiveMessageOut().get() == this) engine->endOutMessage();
}

void MessageOutContext::onEncoderStop() {
    // Saving comes before encoderRunning_ is cleared, so a stop that sees the flag go down finds
    // the save already done.
    saveToHistory();
    {
        std::lock_guard lock(encoderStopMutex_);
        encoderRunning_ = false;
    }
    encoderStop_.notify_all();
    // If stop was called first, it is the one waiting for this callback and finishes the job.
    // Otherwise the recorder ended by itself and the message is stopped from here.
    if (stopped_) return;
    TLOG_INFO("[MOC]->OED Force stopping due to recording end");
    stop();
    const auto& engine = client_->getMessageManager();
    if (engine->getActiveMessageOut().get() == this) engine->endOutMessage();
}

void MessageOutContext::onEncoderErrorMicrophoneDevice() { onError(MessageOutErrorMicrophoneDevice); }

void MessageOutContext::onEncoderErrorCodecImplementation() { onError(MessageOutErrorUnknown); }

void MessageOutContext::onError(int32_t error) {
    if (const auto encoder = encoder_.get()) encoder->stop();
    // Lets an asynchronous message whose begin succeeds later still pass the encoderReady_ test in
    // onConnectSuccedeed.
    encoderReady_ = true;
    // Audio recorded before the error is kept by taking the normal end of recording; with none, an
    // open connection is just closed.
    if (hasData()) {
        onEncoderStop();
    } else if (connected_) {
        disconnect();
    }
    client_->getMessageManager()->onMessageOutFailed(shared_from_this(), error);
}

// ---- Sending ---------------------------------------------------------------------------

void MessageOutContext::send() {
    // The stream numbers packets as they are written and is not thread-safe: the
    // recorder and the delivery timer take and write each packet under one lock.
    std::lock_guard sending(sendLock_);
    // Returns before sendPosition_ moves, so the packet is still next in line when a stream
    // exists.
    if (!audioStream_.get()) {
        TLOG_ERROR("[MOC]->send   *** NO AUDIOSTREAM: {}", sendPosition_.load());
        return;
    }
    // A retry has its audio already, so each call may write two packets: from position 4 it writes
    // 4 and 5. Other types write one per call.
    const int rounds = messageType_ == MessageOutTypeRetry ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        std::optional<std::vector<uint8_t>> packet;
        {
            std::lock_guard lock(lock_);
            const auto packets = audioData();
            if (isSending() && sendPosition_ < packets->size()) {
                // Read and advanced under lock_ together with the size check, so no index is taken
                // twice.
                const int32_t position = sendPosition_++;
                if (position == 0)
                    TLOG_INFO("[MOC]->send ***   sending the first packet, messageId: {}", messageId());
                // The stored packet is itself optional; this folds a missing index and an empty
                // slot into one empty result, for which nothing is written.
                packet = packets->getAtIndex(position).value_or(std::nullopt);
                if (const auto encipher = encipher_.get(); encipher && packet)
                    packet = encipher->encode(*packet, 0, static_cast<int64_t>(packet->size()));
            }
        }
        const auto current = audioStream_.get();
        if (!packet || !current) return;
        // Written after lock_ is released but still under sendLock_, so the recorder can store
        // packets meanwhile and the order on the stream holds.
        current->write(*packet);
    }
}

bool MessageOutContext::isSending() const {
    const bool stream = audioStream_.get() != nullptr;
    // An asynchronous message counts as sending until it is stopped, even with no packet waiting,
    // as long as it has a stream or awaits one.
    if (async_ && (stream || connecting_) && !stopped_) return true;
    if (!stream || sendPosition_ < 0) return false;
    bool running;
    {
        std::lock_guard lock(encoderStopMutex_);
        running = encoderRunning_;
    }
    // Once the recorder has stopped, sending lasts until every stored packet is taken: with 10
    // stored, position 8 is still sending and position 10 is not.
    return running || sendPosition_ < getDataSize();
}

// ---- The begin request's outcome -------------------------------------------------------

void MessageOutContext::onConnectSuccedeed(const std::shared_ptr<NetworkMessageBegin>& request,
                                           const std::shared_ptr<NetworkAddress>& address,
                                           const std::optional<std::string>& vid) {
    std::unique_lock sending(sendLock_);
    std::unique_lock lock(lock_);
    // Ignores the outcome of a request that has been replaced, for example after
    // beginAgainUnderNewId installed a new one.
    if (request != messageBegin_.get()) return;
    connecting_ = false;
    if (!closed_ && !connected_) {
        connected_ = true;
        if (auto item = getHistoryItem()) item->setVid(vid);
        if (messageType_ == MessageOutTypeRetry)
            client_->logAudioStatus(getHistoryItem()->itemId().value_or(""), "connected", true, false);
        if (hasData()) updateHistoryRecentStatus();
    }
    if (address) {
        streamLocation_.set(address);
        auto stream = Server::get()->createAudioStream(address, messageId(), packetDuration());
        const auto tunnel = tunnel_.get();
        // Over a tunnel the stream continues from the tunnel's first packet id; any other stream
        // counts from 0.
        if (stream) stream->setFirstPacketId(tunnel ? tunnel->firstPacketId() : 0);
        audioStream_.set(std::move(stream));
    }
    // Both locks are released before the checks below, which can call into the engine or switch to
    // background delivery.
    lock.unlock();
    sending.unlock();
    checkState();
    if (encoderReady_ && async_) switchToBackground();
}

void MessageOutContext::runBegin(const std::shared_ptr<NetworkMessageBegin>& request) {
    auto self = shared_from_this();
    if (messageType_ != MessageOutTypeRetry) {
        request->runAsync([self, request] { self->onConnectOver(request); });
        return;
    }
    // The retry's answer is moved to the client queue. The weak reference keeps the pending
    // request from holding the client, and if the client is gone the answer is dropped.
    std::weak_ptr<TovikClient> weakHub = client_;
    request->runAsync([weakHub, self, request] {
        if (const auto strong = weakHub.lock())
            strong->runOnClientQueue([self, request] { self->onConnectOver(request); });
    });
}

bool MessageOutContext::beginAgainUnderNewId(const std::shared_ptr<NetworkMessageBegin>& refused) {
    if (!refused->beginsAgain() || refused->isCanceled()) return false;
    std::shared_ptr<NetworkMessageBegin> request;
    {
        std::lock_guard lock(lock_);
        // A press let go before anything was recorded has nothing to deliver.
        if (closed_ || (stopped_ && !hasData()) || refused != messageBegin_.get()) return false;
        const int32_t taken = messageId();
        // Starts equal to the taken id so that the loop runs at least once, and draws again if the
        // generator returns the same id.
        int32_t id = taken;
        while (id == taken) id = client_->getMessageManager()->generateMessageOutId();
        request = refused->underNewId(id);
        setMessageId(id);
        // Changed together with the message id under lock_, so onConnectSuccedeed opens the stream
        // with the id that belongs to the current request. It must also precede runBegin, because
        // onConnectOver discards a request that is not current.
        messageBegin_.set(request);
        const auto contact = this->contact();
        TLOG_INFO("[MOC] Message [{}] to {}: the id is taken there, begin {} of {} as [{}]", taken,
                  contact ? contact->name().value_or("") : "", request->attempt(), NetworkMessageBegin::kIdAttempts,
                  id);
    }
    runBegin(request);
    return true;
}

void MessageOutContext::onConnectOver(const std::shared_ptr<NetworkMessageBegin>& request) {
    if (!request || request != messageBegin_.get()) return;
    // When this succeeds a new request is under way, so the refusal is not reported and the
    // message stays in its connecting state.
    if (!request->success() && beginAgainUnderNewId(request)) return;
    if (!request->success()) {
        inboxFull_ = request->inboxFull();
        refused_ = request->refused();
        const auto contact = this->contact();
        if (inboxFull_) contact->disableVoiceInbox();
        connecting_ = false;
        // A failed retry goes to retry, and a message already stopped is disconnected. One still
        // being recorded is left to the engine, which is told at the end.
        if (messageType_ == MessageOutTypeRetry) {
            retry();
        } else if (stopped_) {
            disconnect();
        }
        client_->getMessageManager()->cancelTunnel(contact);
        if (contact->cType() == ContactTypeUser && !contact->isEcho() && !request->isCanceled() &&
            contact->status() != ContactStatusStandby)
            client_->checkUser(contact->name().value_or(""));
    }
    client_->getMessageManager()->onConnectOver(shared_from_this(), request);
}

// ---- Stopping --------------------------------------------------------------------------

void MessageOutContext::stop() {
    {
        // stopped_ is set before the encoder is stopped, so that onEncoderStop finds it and does
        // not call stop again.
        std::lock_guard lock(lock_);
        stopped_ = true;
    }
    if (auto item = getHistoryItem()) item->setLive(false);
    if (const auto encoder = encoder_.get()) encoder->stop();
    // Only a message that still depends on the begin request cancels it; an asynchronous one keeps
    // it, as its stored packets can go out after recording ends.
    if (!connected_ && !async_) {
        if (const auto begin = messageBegin_.get()) begin->cancel();
    }
    {
        std::unique_lock wait(encoderStopMutex_);
        // Gives the recorder up to 0.2 seconds to finish, so the decisions below count its last
        // packets. lock_ is taken only afterwards, because onEncoderData needs it to store them.
        kit::Clock::waitFor(encoderStop_, wait, kRecorderStopWait, [this] { return !encoderRunning_; });
    }
    std::lock_guard lock(lock_);
    // While the begin is unanswered, a message with audio stays open for the outcome, and an empty
    // one is dropped. Once it is answered, the message disconnects only when no packets are left
    // to send.
    if (connecting_) {
        if (!hasData()) {
            disconnect();
            connecting_ = false;
        }
    } else if (!isSending()) {
        disconnect();
    }
}

// ---- Queries ---------------------------------------------------------------------------

bool MessageOutContext::isConnecting() const { return (connecting_ && !async_) || !encoderStarted_; }

bool MessageOutContext::isConnected() const { return encoderReady_ && (connected_ || async_); }

bool MessageOutContext::neverConnected() const {
    // An asynchronous message is excluded because it records without waiting for the begin.
    return messageType_ == MessageOutTypeLive && !async_ && !connected_ && !hasData();
}

bool MessageOutContext::isDeliveryPending() const { return messageType_ == MessageOutTypeOffline || !connected_; }

bool MessageOutContext::isFinished() const {
    // A connected message is finished only when finished_ is set. One that never connected counts
    // as finished once the begin is over, except that an asynchronous one must also be stopped.
    if (connecting_ || (connected_ && !finished_)) return false;
    return async_ ? stopped_.load() : true;
}

double MessageOutContext::getLevel() const {
    const auto encoder = encoder_.get();
    return encoder ? encoder->getLevel() : -100.0;
}

}  // namespace tovik
