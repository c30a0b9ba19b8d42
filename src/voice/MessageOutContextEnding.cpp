// How an outgoing message ends: the end request, closing, background delivery on
// the transport thread, redirection to the offline location, conversion at
// sign-out and reopening the stream.
#include "voice/MessageOutContext.h"

#include "audio/Encoder.h"
#include "contacts/Contact.h"
#include "contacts/ChannelUser.h"
#include "foundation/EncipherImpl.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "transport/AudioStream.h"
#include "foundation/NetworkAddress.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"
#include "voice/NetworkMessageBegin.h"

#include <algorithm>

namespace tovik {

// Starts the end of the message at most once. False means this call started nothing: an earlier
// call did, the context is closed, or the message is offline. True means completion has been or
// will be reported to the manager, at once when there is nothing to end remotely, otherwise when
// the pause or end request completes.
bool MessageOutContext::disconnect() {
    if (disconnectStarted_ || closed_) return false;
    disconnectStarted_ = true;
    // The started flag is already set here, so later calls for an offline message return false
    // too. onTimer() relies on that result to finish the message itself.
    if (messageType_ == MessageOutTypeOffline) return false;
    const auto& engine = client_->getMessageManager();
    // With no connection made or pending there is nothing to end at the other side, so the message
    // finishes here. Only an async one goes through retry(), which posts the resend to the client
    // queue.
    if (!connected_ && !connecting_) {
        finished_ = true;
        if (async_) retry();
        engine->onBackgroundDeliveryComplete();
        return true;
    }
    if (const auto tunnel = tunnel_.get()) {
        // A tunnel outlives the message, so it is paused with the packet count instead of ended.
        // With 0 packets no pause is sent and the message simply finishes.
        const auto packets = static_cast<int32_t>(getDataSize());
        if (packets > 0) {
            pauseTunnel(tunnel, packets);
        } else {
            finished_ = true;
            engine->onBackgroundDeliveryComplete();
        }
        return true;
    }
    const auto stream = audioStream_.get();
    const auto begin = messageBegin_.get();
    if (!stream && !begin) {
        disconnected_ = true;
        finished_ = true;
        engine->onBackgroundDeliveryComplete();
        return true;
    }
    if (messageType_ == MessageOutTypeRetry)
        client_->logAudioStatus(getHistoryItem()->itemId().value_or(""), "disconnecting", true, false);
    const auto contact = this->contact();
    std::shared_ptr<NetworkMessageEnd> request;
    // A stream means one location is in use, so the end goes there with the packet count. Without
    // a stream the begin request has not led to one yet, and the end goes to the addresses that
    // request holds.
    if (stream) {
        request = NetworkMessageEnd::initWithLocation(client_, contact, messageId(), streamLocation_.get(),
                                                      static_cast<int32_t>(getDataSize()));
    } else {
        request = NetworkMessageEnd::initWithAddresses(client_, contact, messageId(), begin->addresses());
    }
    // Set before the request runs, because its completion lifts it again and may come on another
    // thread.
    contact->disableTunnel(true);
    runEndRequest(request);
    return true;
}

// The callback holds the context, so it stays alive until the request completes, even after its
// other owners let go.
void MessageOutContext::runEndRequest(const std::shared_ptr<NetworkMessageEnd>& request) {
    if (!request) return;
    auto self = shared_from_this();
    request->runAsync([self, request] {
        self->finished_ = true;
        const auto contact = self->contact();
        const bool retrying = self->messageType_ == MessageOutTypeRetry;
        const std::string itemId = self->getHistoryItem()->itemId().value_or("");
        if (request->success()) {
            if (retrying) self->client_->logAudioStatus(itemId, "disconnected", true, false);
            // Must precede the status update, which reads it: a connected message whose contact
            // supports offline becomes Sent with this flag set, but only Recorded without it.
            self->disconnected_ = true;
            self->updateHistoryRecentStatus();
        } else {
            self->client_->getMessageManager()->cancelTunnel(contact);
            if (retrying) self->client_->logAudioStatus(itemId, "failed to disconnect", true, true);
            // The argument is the skip-user-check flag: after lost packets the message is still
            // handed to the resend, but the user is not checked.
            self->scheduleResend(request->lostPackets());
        }
        contact->disableTunnel(false);
        self->client_->getMessageManager()->onBackgroundDeliveryComplete();
    });
}

// Saves the entry, ends any connection and releases the encoder, timer and begin request. lock_
// must be re-entrant, as saveToHistory() takes it again. A second call returns at closed_.
void MessageOutContext::close() {
    std::shared_ptr<NetworkMessageBegin> begin;
    CloseBlock block;
    {
        std::lock_guard lock(lock_);
        if (closed_) return;
        if (auto item = getHistoryItem()) item->setLive(false);
        saveToHistory();
        // Has to come before closed_ is set and connecting_ is cleared: disconnect() refuses a
        // closed context and picks its path by the connection flags.
        if (!disconnectStarted_ && (connecting_ || connected_)) disconnect();
        if (messageType_ == MessageOutTypeLive) {
            if (const auto contact = this->contact()) contact->disableTunnel(false);
            // A live message with data but no connection goes to the resend now. scheduledResend_
            // keeps a later failing end request from handing it over twice.
            if (!connected_ && hasData()) scheduleResend(false);
        }
        closed_ = true;
        stopTimer();
        if (const auto encoder = encoder_.get()) encoder->stop();
        begin = messageBegin_.get();
        messageBegin_.set(nullptr);
        block = closeBlock_.get();
        closeBlock_.set(nullptr);
        startEncoder_ = false;
        connecting_ = false;
        encoderReady_ = false;
    }
    // The request and block were taken out under the lock but are used after its release, so
    // neither the cancel nor the posting runs with lock_ held.
    if (begin) begin->cancel();
    if (block) client_->runOnClientQueue(std::move(block));
    uncountLive();
}

// Tells whether the message can go on in the background: a retry, a live message still sending
// over a connection, or an async live one still connecting.
bool MessageOutContext::switchToBackground() {
    std::lock_guard lock(lock_);
    const bool retrying = messageType_ == MessageOutTypeRetry;
    const bool live = messageType_ == MessageOutTypeLive;
    const bool asyncConnecting = async_ && !connected_ && connecting_;
    if (!retrying && !(live && ((isSending() && connected_) || asyncConnecting))) return false;
    // An async message that is not connected yet gets no timer here, though the result is still
    // true.
    if (!(async_ && !connected_)) startBackgroundTimer();
    return true;
}

void MessageOutContext::startBackgroundTimer() {
    std::lock_guard lock(lock_);
    // A timer already held is kept, so repeated calls never leave two of them sending.
    if (timer_.get()) return;
    const auto loop = Server::get()->runLoop();
    if (!loop) return;
    const double period = std::max(0.05, double(packetDuration() / 1000));
    // The repeating timer holds the context only weakly and so does not keep it alive.
    std::weak_ptr<MessageOutContext> weak = weak_from_this();
    timer_.set(kit::RunLoopTimer::schedule(loop, period, true, weak,
                                           std::function<void(MessageOutContext&)>(
                                               [](MessageOutContext& context) { context.onTimer(); })));
}

void MessageOutContext::stopTimer() {
    if (const auto timer = timer_.get()) timer->invalidate();
    // Clearing the field lets startBackgroundTimer() schedule again, since it returns while a
    // timer is held.
    timer_.set(nullptr);
}

// Each tick sends, and the first tick that finds nothing left to send stops the timer and ends the
// message.
void MessageOutContext::onTimer() {
    send();
    bool complete = false;
    {
        std::lock_guard lock(lock_);
        if (isSending()) return;
        if (messageType_ == MessageOutTypeRetry)
            client_->logAudioStatus(getHistoryItem()->itemId().value_or(""), "done sending data", true, false);
        stopTimer();
        // False means no end request or pause was started by this call, so the completion is
        // reported from here, after lock_ is released.
        if (!disconnect()) {
            finished_ = true;
            complete = true;
        }
    }
    if (complete) client_->getMessageManager()->onBackgroundDeliveryComplete();
}

std::optional<std::vector<uint8_t>> MessageOutContext::encipheredHeader() const {
    const auto header = codecHeader();
    const auto encipher = encipher_.get();
    if (header && encipher) {
        if (auto enciphered = encipher->encode(*header, 0, static_cast<int64_t>(header->size()))) return enciphered;
    }
    return header;
}

// Moves a live message to the contact's offline location, at most once, as alternate_ records.
// sendLock_ is taken before lock_, as in resetAudioStream(); the opposite order in one of them
// could deadlock.
void MessageOutContext::redirectToOffline() {
    std::lock_guard sending(sendLock_);
    std::lock_guard lock(lock_);
    if (closed_ || finished_ || disconnected_ || disconnectStarted_ || messageType_ != MessageOutTypeLive ||
        alternate_)
        return;
    const auto contact = this->contact();
    const auto location = contact->getOfflineLocation();
    if (!location) return;
    const auto stream = audioStream_.get();
    if (stream && streamLocation_.get() && *streamLocation_.get() == *location) return;
    // Counts one packet beyond those recorded: with 60 ms packets and 99 recorded, 60 * 100 = 6000
    // ms must fit the limit. The product is formed in 64 bits.
    if (int64_t(packetDuration()) * (getDataSize() + 1) > offlineLimitMs()) return;
    const auto old = messageBegin_.get();
    if (!old) return;
    const auto item = getHistoryItem();
    const auto channelUser = this->channelUser();
    NetworkMessageBegin::Message message{messageId(),
                                         codecName(),
                                         encipheredHeader(),
                                         keyValue_.get(),
                                         false,
                                         item && item->getTimestamp() ? *item->getTimestamp() : 0,
                                         contact->cType() == ContactTypeUser && !contact->isEcho() && item
                                             ? item->itemId()
                                             : std::nullopt,
                                         packetDuration(),
                                         channelUser ? std::optional<std::string>(channelUser->name()) : std::nullopt,
                                         subChannel()};
    const auto request = NetworkMessageBegin::initWithOfflineLocation(client_, contact, std::move(message), location);
    // The new request is stored before the old one is cancelled, so messageBegin_ already names
    // the new one by then.
    messageBegin_.set(request);
    old->cancel();
    // Reads connected_ before the next line clears it: a message that had a connection continues
    // as async.
    if (connected_) async_ = true;
    connected_ = false;
    if (timer_.get()) TLOG_DEBUG("[MOC]->RTO ***   timer stop on alternate rollover");
    stopTimer();
    audioStream_.set(nullptr);
    // The new location has received nothing, so sending starts over from the first packet.
    sendPosition_ = 0;
    connecting_ = true;
    alternate_ = true;
    auto self = shared_from_this();
    // Reads messageBegin_ at completion, not now: after a close() the field is empty and
    // onConnectOver() gets null instead of this request.
    request->runAsync([self] { self->onConnectOver(self->messageBegin_.get()); });
    TLOG_INFO("[MOC]->RTO Switching a {} message [{}] to {} offline location ({})", "", messageId(),
              contact->name().value_or(""), location->toString());
}

// True means the message is offline afterwards, whether converted now or earlier. A retry gives
// false and stays as it is.
bool MessageOutContext::convertToOffline() {
    std::lock_guard lock(lock_);
    if (!supportsOffline_ || !historyIsCurrent()) return false;
    if (messageType_ != MessageOutTypeLive) return messageType_ == MessageOutTypeOffline;
    if (tunnel_.get()) {
        tunnel_.set(nullptr);
        TLOG_INFO("[MOC] Switching tunnel message to offline due to client sign out");
    } else {
        TLOG_INFO("[MOC] Switching message to offline due to client sign out");
    }
    messageType_ = MessageOutTypeOffline;
    if (const auto contact = this->contact()) contact->disableTunnel(false);
    uncountLive();
    return true;
}

// Replaces the stream with a new one to the same location, under both locks so the swap is one
// step for code that holds either.
void MessageOutContext::resetAudioStream() {
    std::lock_guard sending(sendLock_);
    std::lock_guard lock(lock_);
    const auto stream = audioStream_.get();
    const auto location = streamLocation_.get();
    if (!stream || isFinished() || !location) return;
    const int32_t next = stream->currentPacketId();
    auto fresh = Server::get()->createAudioStream(location, messageId(), packetDuration());
    // Packet numbering continues: if the old stream stood at 37, the new one starts at 37 and not
    // at its own default.
    if (fresh) fresh->setFirstPacketId(next);
    audioStream_.set(std::move(fresh));
}

}  // namespace tovik
