#pragma once

#include "foundation/Queue.h"
#include "foundation/QueueRunner.h"
#include "voice/MessageTunnelManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

class ChannelUser;
class Contact;
class Encoder;
class HistoryItemAudioOut;
class MessageInContext;
class MessageOutContext;
class NetworkMessageBegin;
class TovikClient;

// The bits that stop playback and refuse new outgoing messages.
enum PlaybackDisableFactor : int32_t {
    PlaybackDisableInCall = 1,
};

// The voice message engine: the one owner of every voice message in flight. Every
// change to its state runs on its serial queue "MessageManager"; queued operations
// always enqueue, also from the queue itself, so they run after the current block.
// The readers of the current messages (isConnecting, isSending, getLevel, ...) may
// be called from any thread.
//
// Definitions by concern: outgoing messages (MessageManagerOutgoing.cpp), incoming
// messages (MessageManagerIncoming.cpp). Tunnels live in MessageTunnelManager.
class MessageManager : public std::enable_shared_from_this<MessageManager> {
public:
    using Packets = Queue<std::optional<std::vector<uint8_t>>>;
    using Block = std::function<void()>;

    // Auto ids of incoming messages that resume on a tunnel start above the range
    // of outgoing ids.
    static constexpr int32_t kFirstAutoMessageId = 16777216;
    static constexpr int32_t kMaxAutoMessageId = 2147483647;
    static constexpr uint32_t kMessageIdRange = 32768;

    explicit MessageManager(TovikClient& client);
    ~MessageManager();

    TovikClient& client() const { return client_; }

    // ===== Outgoing messages (MessageManagerOutgoing.cpp) =====
    // Queued: empties the engine; keep converts a live message to offline delivery
    // where it can be (sign-out), else ends it.
    void reset(bool keep);
    // The first argument is ignored. Ends a previous message, normalises the
    // texts and refreshes the call state here, then starts on the queue.
    void startMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                      const std::optional<std::string>& subChannel, int32_t channelUserRoles);
    // Queued: sends a stored message again in a Retry context.
    void resendMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItemAudioOut>& item,
                       const std::optional<std::vector<uint8_t>>& header, int32_t duration,
                       const std::shared_ptr<Packets>& data, Block onDone, Block onFailed);
    void endOutMessage();
    // On the queue.
    void stopCurrentOutMessage();
    void switchOutMessageToOffline(bool convert);
    // Queued; nullptr is ignored.
    void redirectMessagesOutToOffline(const std::shared_ptr<Contact>& contact);
    void endAllContactMessages(const std::shared_ptr<Contact>& contact, bool hard);
    void cancelTunnel(const std::shared_ptr<Contact>& contact);
    void cancelAllTunnels();

    // The codec for the contact (offline: the factory's offline codec); 0 when none.
    int32_t selectCodec(const std::shared_ptr<Contact>& contact, bool isOffline) const;
    // The hub's rank, lowered to the contact's (never for the echo contact).
    int32_t selectConnectionRankForContact(const std::shared_ptr<Contact>& contact) const;
    // 0 to 32767.
    int32_t generateMessageOutId() const;
    int32_t generateAutoMessageId();

    // The begin request's answer (queued), success and failure.
    void onConnectOver(const std::shared_ptr<MessageOutContext>& context,
                       const std::shared_ptr<NetworkMessageBegin>& request);
    void onConnectSuccedeed(const std::shared_ptr<NetworkMessageBegin>& request);
    void onConnectFailed(const std::shared_ptr<MessageOutContext>& context, int32_t errorCode);
    void onMessageOutFailed(const std::shared_ptr<MessageOutContext>& context, int32_t error);
    // The offline limit check's answer (queued).
    void onVoicesEnabled(const std::shared_ptr<MessageOutContext>& context, bool isError, int32_t error);
    // Queued: the context is ready to record.
    void onMessageOutBegin(const std::shared_ptr<MessageOutContext>& context);
    // Queued: closes the finished background contexts.
    void onBackgroundDeliveryComplete();

    // The count of live outgoing messages; the hub hears when it leaves and
    // returns to 0, with the count's lock held.
    void increaseLiveMessageCount();
    void decreaseLiveMessageCount();
    int32_t liveMessages() const;

    // Any thread.
    bool isConnecting() const;
    bool isSending() const;
    std::shared_ptr<Contact> getOutgoingContact() const;
    std::shared_ptr<MessageOutContext> getActiveMessageOut() const;
    // The current outgoing message; the engine sets it on its queue.
    void setOutContext(std::shared_ptr<MessageOutContext> context);
    std::vector<std::shared_ptr<MessageOutContext>> getBackgroundMessagesOut() const;
    // Whole seconds since the current message started recording; 0 before.
    int32_t getOutgoingTime() const;
    double getLevel() const;
    void resetActiveAudioStreams();
    bool clientBusy() const;
    // Playback-disable factors (bits); any of them refuses new outgoing messages.
    int32_t disablePlayMessages() const { return disablePlayMessages_; }

    // ===== Incoming messages (MessageManagerIncoming.cpp) =====
    void disableMessagePlayback(int32_t factor);
    void enableMessagePlayback(int32_t factor);
    static std::string playbackFactorToString(int32_t factors);
    // On the queue: lets a waiting incoming message play. Idle while no incoming
    // message is known.
    void checkInActive();
    void stopCurrentInMessage(bool stop, bool pause);
    // Queued: the queued incoming messages of every other contact go to the history.
    void endMessagesFromContact(const std::shared_ptr<Contact>& contact);
    // The last incoming message still has its audio (it can be replayed).
    bool hasLastMessage() const { return hasLastMessage_; }
    void setHasLastMessage(bool has) { hasLastMessage_ = has; }
    // An incoming message is current and not paused, and from whom.
    bool isReceiving() const;
    std::shared_ptr<Contact> getIncomingContact() const;
    // nullptr: nothing is received.
    void setIncoming(std::shared_ptr<Contact> contact);

    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

private:
    // The queued part of startMessage; answers whether the start went through.
    bool startMessageOnQueue(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                             const std::string& subChannel, int32_t roles);
    // The live begin; NO when no request could be made (no location).
    bool beginLive(const std::shared_ptr<MessageOutContext>& context, const std::shared_ptr<Contact>& contact,
                   const std::shared_ptr<Encoder>& encoder, const std::shared_ptr<ChannelUser>& channelUser,
                   const std::string& subChannel, int32_t roles);
    // The message key of a new message to the contact; nullptr in the clear.
    std::shared_ptr<class AesKey> messageKeyFor(const std::shared_ptr<MessageOutContext>& context,
                                                const std::shared_ptr<Contact>& contact) const;
    std::shared_ptr<MessageOutContext> findContext(int32_t messageId, bool removeRetry);
    std::shared_ptr<TovikClient> hub() const;

    TovikClient& client_;
    QueueRunner runner_{std::string("MessageManager")};
    MessageTunnelManager tunnels_;
    std::atomic<int32_t> autoMessageCounter_{kFirstAutoMessageId};
    std::atomic<int32_t> disablePlayMessages_{0};
    mutable std::mutex liveMessagesSync_;
    int32_t liveMessages_ = 0;  // under liveMessagesSync_
    mutable std::mutex outContextMutex_;
    std::shared_ptr<MessageOutContext> outContext_;  // under outContextMutex_
    Queue<std::shared_ptr<MessageOutContext>> outBackground_;
    Queue<std::shared_ptr<MessageInContext>> inActive_;

    std::atomic<bool> hasLastMessage_{false};
    mutable std::mutex incomingMutex_;
    std::shared_ptr<Contact> incomingContact_;
};

}  // namespace tovik
