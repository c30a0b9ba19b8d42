// The hub's side of outgoing voice messages: the push-to-talk entry points and the
// reactions to the engine's progress and to the error answers of contacts.
#include "hub/TovikClient.h"

#include "audio/AudioHelperEx.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "history/History.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "requests/NetworkContactSubscribe.h"
#include "wire/TovikProtocol.h"
#include "ptt/PTTController.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

namespace tovik {

namespace {
using P = TovikProtocol;

// Talking this long (seconds) before release has the recipient checked.
constexpr double kCheckUserAfterTalking = 5.0;

std::string nameOf(const std::shared_ptr<Contact>& contact) { return contact ? contact->name().value_or("") : ""; }
}  // namespace

std::string TovikClient::lastOutgoingUser() const { return lastOutgoingUser_.get(); }

void TovikClient::showHideStatusRecording() const { Tovik::getApp().showHideStatusRecording(); }

// ---- Push-to-talk entry points ---------------------------------------------------------

void TovikClient::messageStart(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                               const std::optional<std::string>& subChannel, int32_t roles) {
    const auto listed = contact ? getContactList()->find(contact) : nullptr;
    if (!listed || !listed->shouldMessage()) {
        TLOG_ERROR("[QC] messageStart - Can't start a message to {}", nameOf(contact));
        return;
    }
    if (Tovik::smartAudioSession() && !AudioHelperEx::instance().isAudioSessionActive())
        AudioHelperEx::instance().activateAudio(true);
    TLOG_INFO("[QC] messageStart: To: {} forChannelUser: {} subChannel: {}", nameOf(listed),
              channelUser ? channelUser->name() : "", subChannel.value_or(""));
    lastOutgoingMessageTime_ = kit::Clock::nowSinceReferenceDate();
    setLastOutgoingUser(listed->cType() == ContactTypeUser ? nameOf(listed) : "");
    const auto sink = alerter();
    if (!Tovik::isMicrophoneEnabled()) {
        if (sink) sink->onError();
        sendEvent(ToastEvent::initWithType(ToastEvent::TT_MICROPHONE_PERMISSION, "", ""));
        return;
    }
    const bool allowed = listed->cType() != ContactTypeUser || isDirectCommunicationAllowed() ||
                         listed->isReplying() || ContactList::isEchoName(listed->name());
    if (!allowed) {
        sendEvent(ToastEvent::initWithType(ToastEvent::TT_DIRECT_COMMUNICATION_PROHIBITED, nameOf(listed), ""));
        if (sink) sink->onError();
        return;
    }
    if (messageManager_->isConnecting() || messageManager_->isSending())
        TLOG_INFO("[QC] messageStart: Already sending");
    messageManager_->startMessage(listed, channelUser, subChannel, roles);
    if (listed->getPendingMessagesCount() >= 1) {
        listed->resetPendingMessagesCount();
        onPendingMessagesCountChanged();
    }
}

void TovikClient::messageEnd() {
    messageManager_->endOutMessage();
    const double started = lastOutgoingMessageTime_;
    const double elapsed = kit::Clock::nowSinceReferenceDate() - started;
    if (started > 0 && elapsed > kCheckUserAfterTalking) {
        lastOutgoingMessageTime_ = 0;
        checkUser(lastOutgoingUser());
    } else if (started > 0) {
        TLOG_INFO("[QC] messageEnd after {} s", elapsed);
    }
    showHideStatusRecording();
}

// ---- The engine's reports --------------------------------------------------------------

void TovikClient::onMessageOutBegin(const std::shared_ptr<MessageOutContext>& context) {
    const double since = kit::Clock::nowSinceReferenceDate() - lastOutgoingMessageTime_;
    TLOG_INFO("[QC] Connected in {} s", since);
    if (const auto sink = alerter()) {
        TLOG_INFO("[QC] onMessageOutBegin --->>[alerter onMessageOutBegin: callback]<<<<<----");
        sink->onMessageOutBegin(context);
    } else if (context) {
        context->onAlertCompleted();
    }
    if (lastOutgoingMessageTime_ > 0.1) {
        TLOG_INFO("[QC] Ready to send in {}", since);
        lastOutgoingMessageTime_ = 0;
        sendEvent(TrackerEvent::initWithCategory("perf", "rts", "", since, false));
    }
}

void TovikClient::onMessageOutEnd(const std::shared_ptr<MessageOutContext>& context) {
    const auto sink = alerter();
    if (!context || !sink || !context->isConnected() || !context->hasData() || context->isConnecting()) return;
    const bool pending = context->isDeliveryPending();
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::High)->async([sink, pending] {
        if (pending) sink->onMessageOutEndOffline();
        else sink->onMessageOutEnd();
    });
}

void TovikClient::onMessageOutFinished(const std::shared_ptr<Contact>& contact,
                                       const std::shared_ptr<MessageOutContext>& context) {
    const int32_t duration = context->getDuration();
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    sendEvent(TrackerEvent::initWithCategory("usage", "msg_out", channel ? nameOf(channel) : "", duration, true));
    auto* config = TovikConfig::get();
    config->saveTalkTime(duration / 1000);
    showHideStatusRecording();
    if (channel && !channel->isPasswordProtected()) config->savePublicTalkTime(duration);
    else if (channel) config->savePrivateGroupTalkTime(duration);
    else config->savePrivateTalkTime(duration);
}

void TovikClient::onMessageOutFailed(const std::shared_ptr<Contact>& contact) {
    if (const auto sink = alerter()) sink->onError();
    if (contact && !contact->locations()) {
        lastOutgoingMessageTime_ = 0;
        TLOG_INFO("[QC] Missing locations -- re-subscribe to this contact");
        // Called from the engine's queue, whose running block the hub's end waits for.
        if (const auto self = weak_from_this().lock())
            std::make_shared<NetworkContactSubscribe>(self, contact)->runAsync({});
    }
}

void TovikClient::onMessageOutFailed(const std::shared_ptr<MessageOutContext>& context, bool isActive,
                                     int32_t errorCode) {
    if (!context) return;
    if (isActive) {
        if (const auto sink = alerter()) sink->onError();
        int code = 0;
        switch (errorCode) {
            case MessageOutErrorControlledAccess: code = CLIENT_ERROR_MESSAGE_CONTROLLED_ACCESS; break;
            case MessageOutErrorMicrophoneDevice: code = CLIENT_ERROR_MESSAGE_MICROPHONE_DEVICE; break;
            case MessageOutErrorOfflineLimit: code = CLIENT_ERROR_MESSAGE_OFFLINE_LIMIT; break;
            case MessageOutErrorInboxFull: code = CLIENT_ERROR_MESSAGE_INBOX_FULL; break;
            default: break;
        }
        if (code) sendEvent(ErrorEvent::initWithError(code, "", std::any(context->contact())));
        // The begin went unanswered (the press was let go before the answer, or none
        // came in time) and nothing was recorded: no refusal of the contact and no
        // code of its own tells the user, so this notice does.
        const auto contact = context->contact();
        if (contact && errorCode == MessageOutErrorNone && !context->hasData() && !context->isRefused())
            sendEvent(ToastEvent::initWithType(
                ToastEvent::TT_TEXT_30, nameOf(contact),
                SystemHelper::localize("voice_message_not_sent", "%name%", contact->displayName())));
    }
    sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_MESSAGE_FAILED));
    showHideStatusRecording();
}

void TovikClient::onLiveMessageOutActive(bool active) {
    // While a live message goes out, the history sends no retries of any kind.
    runOnClientQueue([weak = weak_from_this(), active] {
        const auto hub = weak.lock();
        if (!hub) return;
        hub->liveMessageOutActive_ = active;
        if (const auto store = hub->getHistory()) store->pauseRetrying(active);
    });
}

int32_t TovikClient::getOfflineVoiceMessageDuration() const {
    const int32_t setting = offlineVoiceMessageDuration_;
    return setting > 0 ? setting : kDefaultOfflineVoiceMessageDuration;
}

bool TovikClient::isDirectCommunicationAllowed() const {
    return !Version::isMesh() || directCommunicationPermission();
}

void TovikClient::onPendingMessagesCountChanged() { sendEvent(Event::initWithType(EVENT_PENDING_MESSAGES_UPDATE)); }

void TovikClient::onServerTcpSocketChanged() {
    // Only a TCP-only network carries the live audio over the pipe that was replaced.
    const bool tcpOnly = isNetworkTypeWiFi() ? tcpOnlyWiFi_.load() : tcpOnlyMobile_.load();
    if (!signedIn_ || signingOut_ || !tcpOnly) return;
    messageManager_->resetActiveAudioStreams();
}

std::shared_ptr<NetworkAddress> TovikClient::getBestConfirmAddress(const std::string& name, bool isChannel) {
    const auto list = getContactList();
    const std::shared_ptr<Contact> contact =
        isChannel ? std::shared_ptr<Contact>(list->getChannel(name)) : std::shared_ptr<Contact>(list->getUser(name));
    return contact ? contact->getMostReliableAddress() : nullptr;
}

// ---- Error answers ---------------------------------------------------------------------

namespace {

std::string releaseText(const std::optional<nlohmann::json>& json) {
    if (!json || !json->contains(P::releaseTime()) || !(*json)[P::releaseTime()].is_number()) return "";
    return SystemHelper::timeDifferenceFutureServer((*json)[P::releaseTime()].get<double>());
}

}  // namespace

void TovikClient::onNetworkErrorResponse(const std::shared_ptr<Contact>& contact, const std::string& error,
                                         int32_t originalStatus, const std::optional<nlohmann::json>& json,
                                         bool signatureVerified) {
    TLOG_INFO("[QC] onNetworkErrorResponse {} error: {}", nameOf(contact), error);
    if (const auto channel = std::dynamic_pointer_cast<Channel>(contact)) {
        const std::string name = nameOf(channel);
        const auto toast = [&](int kind, std::string subject, std::string text) {
            sendEvent(ToastEvent::initWithType(kind, std::move(subject), std::move(text)));
        };
        if (error == P::errorInvalidUsername() || error == P::errorCodec()) {
            TLOG_INFO("[QC] Channel in a weird state, disconnecting -- {} ", name);
            if (const auto listed = getContactList()->getChannel(name, true)) {
                listed->setIsEnabled(false);
                listed->setStatus(ContactStatusOffline);
            }
            onContactListChangedNotify(true);
        } else if (text::equalsIgnoreCase(error, P::errorChannelClosed())) {
            const std::string message = SystemHelper::localize("channel_closed", "%name%", channel->displayName());
            channel->setIsClosed(true);
            channel->setIsEnabled(false);
            channel->setStatus(ContactStatusOffline);
            toast(ToastEvent::TT_TEXT_16, name, message);
        } else if (text::equalsIgnoreCase(error, "unsubscribe command")) {
        } else if (error == P::errorChannelBusy()) {
            toast(ToastEvent::TT_CHANNEL_BUSY, name, "");
        } else if (error == P::errorChannelFull()) {
            toast(ToastEvent::TT_CHANNEL_FULL, name, "");
        } else if (error == P::muted()) {
            toast(ToastEvent::TT_MUTED_IN_CHANNEL, name, releaseText(json));
        } else if (error == P::errorChannelBlocked()) {
            const auto history = getHistory();
            if (originalStatus == 1 && history) {
                const int64_t duration = json && json->contains(P::duration()) && (*json)[P::duration()].is_number()
                                             ? (*json)[P::duration()].get<int64_t>()
                                             : -1;
                history->addBlockIn("", name, ChannelUser::initWithName(std::string()), username(), duration);
            }
            channel->setIsEnabled(false);
            toast(ToastEvent::TT_BLOCKED_IN_CHANNEL, channel->displayName(), releaseText(json));
        } else if (error == P::errorChannelKicked()) {
            channel->setIsEnabled(false);
            if (const auto history = getHistory())
                history->addKickedIn("", name, ChannelUser::initWithName(std::string()), username());
            toast(ToastEvent::TT_KICKED_FROM_CHANNEL, name, "");
        } else if (error == P::errorChannelReadonly()) {
            toast(ToastEvent::TT_CHANNEL_READONLY, name, "");
        } else if (error == P::errorPhoneRequired()) {
            const bool statusUpdate = json && json->value(P::command(), std::string()) == P::statusUpdate();
            if (statusUpdate) {
                channel->setPhoneVerificationRequirement(2);
                onContactListChangedNotify(true);
                if (channel->manualConnect())
                    sendEvent(ObjectEvent::initWithType(EVENT_VERIFIED_PHONE_REQUIRED, std::any(name)));
            } else if (channel->phoneVerificationRequirement() != 1) {
                channel->setPhoneVerificationRequirement(1);
                sendEvent(ObjectEvent::initWithType(EVENT_VERIFIED_PHONE_REQUIRED, std::any(name)));
            }
        } else if (error == P::errorPenalty()) {
            const double ends = json && json->contains(P::timestamp()) && (*json)[P::timestamp()].is_number()
                                    ? (*json)[P::timestamp()].get<double>()
                                    : TimeHelper::getServerSystemTime();
            toast(ToastEvent::TT_TEXT,
                  name, SystemHelper::localize("penalty_msg", "%penalty_ends%", SystemHelper::timeDifferenceFuture(ends)));
        } else if (error == P::errorChannelWoodpecker()) {
            toast(ToastEvent::TT_CHANNEL_SPEEDING, name, "");
        } else if (error == P::errorChannelNoRecipient()) {
            toast(ToastEvent::TT_SILENT_10, name, "");
        } else if (error == P::errorEmptyMessage()) {
            toast(ToastEvent::TT_TEXT_15, name, SystemHelper::localize("empty_message", "%channelname%", name));
        } else if (error == P::errorInvalidPassword()) {
            channel->setInvalidPassword(true);
            onContactListChangedNotify(true);
            if (channel->manualConnect())
                sendEvent(ObjectEvent::initWithType(INVALID_CHANNEL_PASSWORD, std::any(name)));
        } else if (error == P::errorEmailRequired()) {
            if (channel->manualConnect())
                sendEvent(ObjectEvent::initWithType(EVENT_VERIFIED_EMAIL_REQUIRED, std::any(name)));
        }
    } else if (contact && contact->cType() == ContactTypeUser) {
        if (error == P::errorAuthorise() && !Version::isMesh()) {
            if (signatureVerified) {
                TLOG_INFO("[QC] {} removed us make him unauthorized", nameOf(contact));
                removeAuthorization(contact);
            } else {
                TLOG_WARN("[QC] {} answered authorise without a valid signature: authorization kept", nameOf(contact));
            }
        } else if (error == P::errorInvalidSignature()) {
            TLOG_INFO("[QC] {} {} check user", nameOf(contact), error);
            doCheckUser(nameOf(contact));
        }
    }
    PTTController::instance().pttUp(error, nullptr);
}

void TovikClient::removeAuthorization(const std::shared_ptr<Contact>& contact) {
    const auto user = std::dynamic_pointer_cast<User>(contact);
    if (!user) return;
    user->setAuthorized(false);
    user->setStatus(ContactStatusOffline);
    getContactList()->removeIgnore(nameOf(user));
    if (ssApiSupported()) {
        CommandValue::Dictionary value{{P::awaitingAuthorization(), CommandValue(true)}};
        CommandValue::Dictionary data{{P::command(), CommandValue(P::editBuddyList())},
                                      {P::name(), CommandValue(nameOf(user))},
                                      {P::item(), CommandValue(P::user())},
                                      {P::value(), CommandValue(std::move(value))}};
        queueCommand(std::make_shared<Command>(InternalCommandId::SAVE_ROOT_LIST, CommandValue(std::move(data))));
    } else {
        std::make_shared<NetworkContactSubscribe>(shared_from_this(), user)->runAsync({});
    }
    onContactListChangedNotify(true);
}

}  // namespace tovik
