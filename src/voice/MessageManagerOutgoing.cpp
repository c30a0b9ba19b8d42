#include "voice/MessageManager.h"

#include "audio/CodecFactory.h"
#include "audio/Encoder.h"
#include "config/TovikConfig.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/EncipherImpl.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "ptt/CallObserver.h"
#include "voice/MessageInContext.h"
#include "voice/MessageOutContext.h"
#include "voice/MessageTunnel.h"
#include "voice/NetworkMessageBegin.h"

#include <cmath>

namespace tovik {

MessageManager::MessageManager(TovikClient& client) : client_(client) {}

MessageManager::~MessageManager() = default;

std::shared_ptr<TovikClient> MessageManager::hub() const { return client_.weak_from_this().lock(); }

void MessageManager::close() { runner_.close(); }

void MessageManager::setOutContext(std::shared_ptr<MessageOutContext> context) {
    std::lock_guard lock(outContextMutex_);
    outContext_ = std::move(context);
}

std::shared_ptr<MessageOutContext> MessageManager::getActiveMessageOut() const {
    std::lock_guard lock(outContextMutex_);
    return outContext_;
}

std::vector<std::shared_ptr<MessageOutContext>> MessageManager::getBackgroundMessagesOut() const {
    return outBackground_.queue();
}

// ---- Ids -------------------------------------------------------------------------------

int32_t MessageManager::generateMessageOutId() const {
    return recentOutIds_.drawAnew([] { return static_cast<int32_t>(CryptoImpl::instance()->rand(kMessageIdRange)); });
}

int32_t MessageManager::generateAutoMessageId() {
    // One exchange, so that two callers never share an id.
    int32_t counter = autoMessageCounter_;
    int32_t id = 0;
    do {
        id = counter >= kMaxAutoMessageId ? kFirstAutoMessageId : counter;
    } while (!autoMessageCounter_.compare_exchange_weak(counter, id + 1));
    TLOG_INFO("[MM] GenerateAutoId: {}", id);
    return id;
}

void MessageManager::setAutoMessageCounter(int32_t counter) {
    if (counter < kFirstAutoMessageId) {
        TLOG_ERROR("[MM] Auto message counter {} refused: below {}", counter, kFirstAutoMessageId);
        return;
    }
    autoMessageCounter_ = counter;
}

// ---- Starting --------------------------------------------------------------------------

void MessageManager::startMessage(const std::shared_ptr<Contact>& contact,
                                  const std::shared_ptr<ChannelUser>& channelUser,
                                  const std::optional<std::string>& subChannel, int32_t channelUserRoles) {
    endOutMessage();
    const std::string sub = subChannel.value_or("");
    // The observer applies a changed call state to playback itself.
    CallObserver::instance().checkCallState();
    auto self = shared_from_this();
    runner_.runAsync([self, contact, channelUser, sub, channelUserRoles] {
        const bool started = self->startMessageOnQueue(contact, channelUser, sub, channelUserRoles);
        if (started) self->client_.onMessageStateChanged();
        else self->client_.onMessageOutFailed(contact);
    });
}

void MessageManager::afterQueuedWork(std::function<void()> block) { runner_.runAsync(std::move(block)); }

bool MessageManager::startMessageOnQueue(const std::shared_ptr<Contact>& contact,
                                         const std::shared_ptr<ChannelUser>& channelUser, const std::string& subChannel,
                                         int32_t roles) {
    if (getActiveMessageOut()) {
        TLOG_ERROR("[MM]->SM Sending another message");
        return false;
    }
    if (!contact) {
        TLOG_ERROR("[MM]->SM Invalid contact");
        return false;
    }
    if (disablePlayMessages_ != 0) {
        TLOG_ERROR("[MM]->SM Sending is disabled: {}", playbackFactorToString(disablePlayMessages_));
        return false;
    }
    const int type = contact->cType();
    if (type > ContactTypeConversation || type == ContactTypeGroup) {
        TLOG_ERROR("[MM]->SM There are no online contact selected");
        return false;
    }
    const auto owner = hub();
    if (!owner) return false;
    const bool offline = !contact->isOnline();
    auto context = MessageOutContext::initWithClient(owner);
    context->setServerRecording(TovikConfig::get()->isServerRecording());
    const int32_t codec = selectCodec(contact, offline);
    if (codec < 1) {
        TLOG_ERROR("[MM]->SM None of recipients supports any of encoders that we have");
        return false;
    }
    const auto tunnel = reusableTunnel(contact, codec);
    const auto& factory = client_.getCodecFactory();
    const auto encoder = tunnel ? factory->createEncoder(codec, tunnel->getEncoderConfig())
                                : factory->createEncoder(codec, selectConnectionRankForContact(contact));
    if (!encoder) {
        TLOG_ERROR("[MM]->SM Can't create encoder");
        return false;
    }
    if (tunnel) {
        // The tunnel's id, key and location stand in for the begin request.
        tunnel->createFirstPacketId();
        context->setMessageId(tunnel->tunnelId());
        context->setKey(tunnel->key());
        context->configureTunnel(contact, encoder, tunnel, std::nullopt);
        setOutContext(context);
        context->prepareEncoder();
        return true;
    }
    context->setMessageId(generateMessageOutId());
    bool live = false;
    if (!offline) {
        live = beginLive(context, contact, encoder, channelUser, subChannel, roles);
        if (!live) TLOG_ERROR("[MM]->SM No locations");
    }
    if (!live) {
        // The codec already chosen stays: a contact online without locations gets
        // the live codec, stored for later.
        context->configureOffline(contact, encoder);
        if (TovikConfig::get()->asynchronousMode() && client_.getVoicesEnabled(contact, false)) {
            TLOG_INFO("[MM]->SM   ***   start offline message limit check");
            setOutContext(context);
            client_.checkVoicesEnabled(contact, true, context);
        }
        return true;
    }
    setOutContext(context);
    context->prepareEncoder();
    return true;
}

std::shared_ptr<AesKey> MessageManager::messageKeyFor(const std::shared_ptr<MessageOutContext>& context,
                                                      const std::shared_ptr<Contact>& contact) const {
    if (!Version::isMesh() && !contact->supportsVoiceEncryption()) return nullptr;
    if (context->serverRecording() && contact->cType() == ContactTypeUser) {
        if (auto media = client_.getMediaKey()) return media;
    }
    return AesKeyImpl::newKey();
}

bool MessageManager::beginLive(const std::shared_ptr<MessageOutContext>& context,
                               const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder,
                               const std::shared_ptr<ChannelUser>& channelUser, const std::string& subChannel,
                               int32_t roles) {
    std::optional<std::vector<uint8_t>> header = encoder->getHeader();
    const auto key = messageKeyFor(context, contact);
    context->setKey(key);
    if (key) {
        const auto encipher = context->getEncipher();
        if (header && encipher) {
            header = encipher->encode(*header, 0, static_cast<int64_t>(header->size()));
        } else {
            TLOG_VERBOSE("[MM]->SM Header [{}] or encipher [{}] is nil", header.has_value(), encipher != nullptr);
        }
    }
    const auto item = context->getHistoryItem();
    NetworkMessageBegin::Message message{context->messageId(),
                                         encoder->getName(),
                                         header,
                                         key,
                                         false,
                                         TimeHelper::getServerSystemTime(),
                                         contact->cType() == ContactTypeUser && !contact->isEcho() ? item->itemId()
                                                                                                   : std::nullopt,
                                         encoder->getPacketDuration(),
                                         channelUser ? std::optional<std::string>(channelUser->name()) : std::nullopt,
                                         subChannel};
    const auto owner = hub();
    if (!owner) return false;
    const auto request = NetworkMessageBegin::initWithClient(owner, contact, std::move(message));
    if (!request) return false;
    context->configureLive(contact, subChannel, channelUser, roles, encoder, request, std::string());
    context->runBegin(request);
    if (contact->cType() == ContactTypeUser) startTunnel(contact, encoder);
    return true;
}

// ---- Codec and rank --------------------------------------------------------------------

int32_t MessageManager::selectCodec(const std::shared_ptr<Contact>& contact, bool isOffline) const {
    if (!contact) return 0;
    const auto& factory = client_.getCodecFactory();
    if (isOffline) return factory->getOfflineCodec();
    if (contact->isCodecSupported(factory->getPreferredCodec())) return factory->getPreferredCodec();
    for (int bit = 0; bit < 32; ++bit) {
        const int32_t codec = static_cast<int32_t>(1u << bit);
        if ((factory->getSupportedCodecs() & codec) && contact->isCodecSupported(codec)) return codec;
    }
    return 0;
}

int32_t MessageManager::selectConnectionRankForContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return 0;
    const int32_t own = client_.connectionRank();
    if (contact->isEcho()) return own;
    return std::min(own, static_cast<int32_t>(contact->connectionRank()));
}

// ---- Resending a stored message --------------------------------------------------------

void MessageManager::resendMessage(const std::shared_ptr<Contact>& contact,
                                   const std::shared_ptr<HistoryItemAudioOut>& item,
                                   const std::optional<std::vector<uint8_t>>& header, int32_t duration,
                                   const std::shared_ptr<Packets>& data, Block onDone, Block onFailed) {
    auto self = shared_from_this();
    runner_.runAsync([self, contact, item, header, duration, data, onDone, onFailed]() mutable {
        auto& hub = self->client_;
        const std::string itemId = item ? item->itemId().value_or("") : "";
        auto failed = [&] {
            if (onFailed) hub.runOnClientQueue(std::move(onFailed));
        };
        if (!contact || !item || !data || data->empty()) {
            hub.logAudioStatus(itemId, "invalid data", true, true);
            return failed();
        }
        const auto owner = self->hub();
        if (!owner) return;
        auto context = MessageOutContext::initWithClient(owner, item, std::move(onDone));
        context->setServerRecording(TovikConfig::get()->isServerRecording());
        context->setMessageId(self->generateMessageOutId());
        std::optional<std::vector<uint8_t>> codecHeader = header;
        const auto key = self->messageKeyFor(context, contact);
        context->setKey(key);
        if (const auto encipher = context->getEncipher(); encipher && codecHeader)
            codecHeader = encipher->encode(*codecHeader, 0, static_cast<int64_t>(codecHeader->size()));
        hub.logAudioStatus(itemId, "connecting", true, false);
        NetworkMessageBegin::Message message{context->messageId(),
                                             item->codec(),
                                             codecHeader,
                                             key,
                                             true,
                                             item->getTimestamp().value_or(0),
                                             contact->cType() == ContactTypeUser && !contact->isEcho() ? item->itemId()
                                                                                                       : std::nullopt,
                                             duration,
                                             item->channelUser() ? std::optional<std::string>(item->channelUser()->name()) : std::nullopt,
                                             item->subChannel()};
        const auto request = NetworkMessageBegin::initWithClient(owner, contact, std::move(message));
        if (!request) {
            hub.logAudioStatus(itemId, "no locations", true, true);
            return failed();
        }
        context->configureRetry(contact, duration, data, request);
        context->runBegin(request);
        self->outBackground_.add(context);
    });
}

// ---- Ending ----------------------------------------------------------------------------

void MessageManager::endOutMessage() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        const auto context = self->getActiveMessageOut();
        if (!context) {
            TLOG_WARN("[MM] endOutMessage: out was NIL");
            return;
        }
        self->client_.onMessageOutEnd(context);
        context->stop();
        // Let go before the begin was answered: the message never began, and the user
        // learns so as of any other failed message.
        const bool failed = context->neverConnected();
        self->stopCurrentOutMessage();
        if (failed) {
            TLOG_INFO("[MM] endOutMessage: ended before the message connected");
            self->client_.onMessageOutFailed(context, true, MessageOutErrorNone);
        }
        self->client_.onMessageStateChanged();
        self->checkInActive();
    });
}

void MessageManager::stopCurrentOutMessage() {
    const auto context = getActiveMessageOut();
    if (!context) return;
    if (!context->isFinished() && context->switchToBackground()) {
        TLOG_INFO("[MM]->SCOM   ***   sending is still in progress");
        outBackground_.add(context);
    } else {
        TLOG_INFO("[MM]->SCOM   ***   sending is finished");
        context->close();
    }
    setOutContext(nullptr);
}

void MessageManager::switchOutMessageToOffline(bool convert) {
    const auto context = getActiveMessageOut();
    if (!context) return;
    if (convert && context->convertToOffline()) return;
    const auto contact = context->contact();
    TLOG_INFO("[MM]->SOMTO Ending a {}{} message {} to {} {} bps {} packets", context->isTunneled() ? "tunnel " : "",
              MessageOutContext::messageTypeToString(context->messageType()), context->messageId(),
              contact ? contact->name().value_or("") : "", context->getAvgBitrate(), context->getPacketCount());
    endOutMessage();
}

void MessageManager::onBackgroundDeliveryComplete() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        for (const auto& context : self->outBackground_.queue()) {
            if (!context->isFinished()) continue;
            context->close();
            self->outBackground_.removeObjectsInArray({context});
        }
    });
}

void MessageManager::redirectMessagesOutToOffline(const std::shared_ptr<Contact>& contact) {
    if (!contact) return;
    auto self = shared_from_this();
    runner_.runAsync([self, contact] {
        const auto current = self->getActiveMessageOut();
        if (current && current->contact() && current->contact()->isSame(contact)) current->redirectToOffline();
        for (const auto& context : self->outBackground_.queue()) {
            if (context->contact() && context->contact()->isSame(contact)) context->redirectToOffline();
        }
    });
}

void MessageManager::endAllContactMessages(const std::shared_ptr<Contact>& contact, bool hard) {
    if (!contact) return;
    auto self = shared_from_this();
    runner_.runAsync([self, contact, hard] {
        TLOG_INFO("[MM] Ending messages with: {}", contact->name().value_or(""));
        const auto endsHere = [hard](const std::shared_ptr<MessageOutContext>& context) {
            return hard || (context->messageType() == MessageOutTypeLive && context->isSending() &&
                            !context->isAlternate());
        };
        const auto current = self->getActiveMessageOut();
        if (current && current->contact() && current->contact()->isSame(contact) && endsHere(current))
            self->endOutMessage();
        for (const auto& context : self->outBackground_.queue()) {
            if (!context->contact() || !context->contact()->isSame(contact) || !endsHere(context)) continue;
            context->close();
            self->outBackground_.removeObjectsInArray({context});
        }
    });
}

void MessageManager::cancelTunnel(const std::shared_ptr<Contact>& contact) {
    auto self = shared_from_this();
    runner_.runAsync([self, contact] {
        if (contact) self->tunnels_.cancelTunnelOut(contact);
        else self->tunnels_.cancelAllTunnelsOut(nullptr);
    });
}

void MessageManager::cancelAllTunnels() {
    auto self = shared_from_this();
    runner_.runAsync([self] { self->tunnels_.cancelAllTunnels(); });
}

void MessageManager::reset(bool keep) {
    auto self = shared_from_this();
    runner_.runAsync([self, keep] {
        self->stopCurrentInMessage(true, false);
        if (!keep) self->endOutMessage();
        self->switchOutMessageToOffline(keep);
        self->inActive_.reset();
        TLOG_INFO("[MM] Reset inActive");
        for (const auto& context : self->outBackground_.queue()) context->close();
        self->outBackground_.reset();
        self->setIncoming(nullptr);
        self->setInLast(nullptr);
        {
            std::lock_guard lock(self->liveMessagesSync_);
            if (self->liveMessages_ != 0) {
                self->liveMessages_ = 0;
                self->client_.onLiveMessageOutActive(false);
                TLOG_ERROR("[MM]->reset Logic error: broken live message counter (reset)");
            }
        }
        self->tunnels_.reset();
        self->client_.onMessageStateChanged();
    });
}

// ---- The begin request's answers -------------------------------------------------------

std::shared_ptr<MessageOutContext> MessageManager::findContext(int32_t messageId, bool removeRetry) {
    const auto current = getActiveMessageOut();
    if (current && current->messageId() == messageId) return current;
    for (const auto& context : outBackground_.queue()) {
        if (context->messageId() != messageId) continue;
        if (removeRetry && context->messageType() == MessageOutTypeRetry) {
            outBackground_.removeObjectsInArray({context});
        }
        return context;
    }
    return nullptr;
}

void MessageManager::onConnectOver(const std::shared_ptr<MessageOutContext>& context,
                                   const std::shared_ptr<NetworkMessageBegin>& request) {
    auto self = shared_from_this();
    runner_.runAsync([self, context, request] {
        if (request->success()) {
            self->onConnectSuccedeed(request);
        } else if (const auto found = self->findContext(request->messageId(), true)) {
            switch (found->messageType()) {
                case MessageOutTypeLive:
                    if (found->isAsynchronous()) break;
                    [[fallthrough]];
                case MessageOutTypeOffline:
                    self->onConnectFailed(found, found->isInboxFull() ? MessageOutErrorInboxFull : MessageOutErrorNone);
                    break;
                case MessageOutTypeRetry:
                    found->close();
                    break;
                default:
                    break;
            }
        }
        if (context != self->getActiveMessageOut()) return;
        if (context->isFinished()) {
            context->close();
            self->setOutContext(nullptr);
        }
        self->client_.onMessageStateChanged();
        self->checkInActive();
    });
}

void MessageManager::onConnectSuccedeed(const std::shared_ptr<NetworkMessageBegin>& request) {
    const auto context = findContext(request->messageId(), false);
    if (!context) return;
    if (context->messageType() != MessageOutTypeRetry) {
        request->contact()->onSending();
        client_.onMessageStateChanged();
    }
    context->onConnectSuccedeed(request, request->location(), request->vid());
}

void MessageManager::onConnectFailed(const std::shared_ptr<MessageOutContext>& context, int32_t errorCode) {
    if (!context) return;
    context->close();
    client_.onMessageStateChanged();
    client_.onMessageOutFailed(context, context == getActiveMessageOut(), errorCode);
}

void MessageManager::onMessageOutFailed(const std::shared_ptr<MessageOutContext>& context, int32_t error) {
    if (context && context == getActiveMessageOut()) endOutMessage();
    auto self = shared_from_this();
    runner_.runAsync([self] { self->checkInActive(); });
    onConnectFailed(context, error);
    client_.showHideStatusRecording();
}

void MessageManager::onVoicesEnabled(const std::shared_ptr<MessageOutContext>& context, bool isError,
                                     int32_t error) {
    auto self = shared_from_this();
    runner_.runAsync([self, context, isError, error] {
        if (isError) return self->onMessageOutFailed(context, error);
        if (context == self->getActiveMessageOut()) context->prepareEncoder();
    });
}

void MessageManager::onMessageOutBegin(const std::shared_ptr<MessageOutContext>& context) {
    auto self = shared_from_this();
    runner_.runAsync([self, context] {
        const auto contact = context->contact();
        if (contact) {
            self->stopCurrentInMessage(false, false);
            if (!self->clientBusy()) self->endMessagesFromContact(contact);
        }
        if (context->isStopped()) return;
        self->client_.onMessageStateChanged();
        self->client_.onMessageOutBegin(context);
    });
}

// ---- The live count --------------------------------------------------------------------

void MessageManager::increaseLiveMessageCount() {
    std::lock_guard lock(liveMessagesSync_);
    if (++liveMessages_ == 1) client_.onLiveMessageOutActive(true);
}

void MessageManager::decreaseLiveMessageCount() {
    std::lock_guard lock(liveMessagesSync_);
    if (liveMessages_ < 1) {
        TLOG_ERROR("[MM] Logic error: broken live message counter");
        return;
    }
    if (--liveMessages_ == 0) client_.onLiveMessageOutActive(false);
}

int32_t MessageManager::liveMessages() const {
    std::lock_guard lock(liveMessagesSync_);
    return liveMessages_;
}

void MessageManager::setLiveMessages(int32_t count) {
    std::lock_guard lock(liveMessagesSync_);
    if (count < 0) {
        TLOG_ERROR("[MM] Live message count {} refused", count);
        return;
    }
    const bool wasLive = liveMessages_ > 0;
    liveMessages_ = count;
    if (wasLive != (count > 0)) client_.onLiveMessageOutActive(count > 0);
}

// ---- Readers ---------------------------------------------------------------------------

bool MessageManager::isConnecting() const {
    const auto context = getActiveMessageOut();
    return context && context->isConnecting();
}

bool MessageManager::isSending() const {
    const auto context = getActiveMessageOut();
    return context && !context->isConnecting();
}

std::shared_ptr<Contact> MessageManager::getOutgoingContact() const {
    const auto context = getActiveMessageOut();
    return context ? context->contact() : nullptr;
}

int32_t MessageManager::getOutgoingTime() const {
    const auto context = getActiveMessageOut();
    if (!context || context->startTime() <= 0) return 0;
    return static_cast<int32_t>(kit::Clock::nowSinceReferenceDate() - context->startTime());
}

double MessageManager::getLevel() const {
    if (const auto out = getActiveMessageOut()) return out->getLevel();
    // While receiving, the meters show the message that plays.
    if (const auto in = getActiveMessageIn()) return in->getLevel();
    return -100.0;
}

void MessageManager::resetActiveAudioStreams() {
    const auto context = getActiveMessageOut();
    if (context && !context->isFinished()) context->resetAudioStream();
}

bool MessageManager::clientBusy() const { return client_.isBusy() || CallObserver::instance().callActive(); }

}  // namespace tovik
