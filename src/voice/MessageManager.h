#pragma once

#include "foundation/Queue.h"
#include "foundation/QueueRunner.h"
#include "history/AudioPacketQueue.h"
#include "voice/MessageTunnelManager.h"
#include "voice/RecentMessageIds.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;

class ChannelUser;
class Contact;
class Encoder;
class HistoryItemAudioOut;
class MessageInContext;
class MessageOutContext;
class NetworkMessageBegin;
class SelectedContact;
class TovikClient;
class User;
class Channel;
class DataContainer;
class HistoryItem;
class MessageTunnelIn;
class MessageTunnelOut;

// The bits that stop playback and refuse new outgoing messages.
enum PlaybackDisableFactor : int32_t {
    PlaybackDisableInCall = 1,
    PlaybackDisableHistoryOpened = 2,
    PlaybackDisableIntroPlaying = 4,
    PlaybackDisableProfilePlaying = 8,
    PlaybackDisableProfileRecording = 16,
    PlaybackDisableUserActivatesHistory = 32,
};

// The voice message engine: the one owner of every voice message in flight. Every
// change to its state runs on its serial queue "MessageManager"; queued operations
// always enqueue, also from the queue itself, so they run after the current block.
// The readers of the current messages (isConnecting, isSending, getLevel, ...) may
// be called from any thread.
//
// Definitions by concern: outgoing messages (MessageManagerOutgoing.cpp), incoming
// messages (MessageManagerIncoming.cpp), the engine's use of tunnels
// (MessageManagerTunnels.cpp). The tunnels themselves live in MessageTunnelManager.
class MessageManager : public std::enable_shared_from_this<MessageManager> {
public:
    using Packets = AudioPacketQueue;
    using Block = std::function<void()>;

    // Auto ids of incoming messages that resume on a tunnel start above the range
    // of outgoing ids.
    static constexpr int32_t kFirstAutoMessageId = 16777216;
    static constexpr int32_t kMaxAutoMessageId = 2147483647;
    static constexpr uint32_t kMessageIdRange = 32768;

    explicit MessageManager(TovikClient& client);
    ~MessageManager();

    TovikClient& client() const { return client_; }
    // The hub's end: the engine's work still queued is dropped, as is any queued
    // later, since it reads the hub; returns once the block running now is done.
    void close();
    MessageTunnelManager& tunnels() { return tunnels_; }

    // ===== Outgoing messages (MessageManagerOutgoing.cpp) =====
    // Queued: empties the engine; keep converts a live message to offline delivery
    // where it can be (sign-out), else ends it.
    void reset(bool keep);
    // The first argument is ignored. Ends a previous message, normalises the
    // texts and refreshes the call state here, then starts on the queue.
    void startMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                      const std::optional<std::string>& subChannel, int32_t channelUserRoles);
    // Runs the block on the engine's queue after what is queued there, such as a
    // start: a caller learns whether its start began without waiting for an event.
    void afterQueuedWork(std::function<void()> block);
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
    // 0 to 32767, none of the last ids drawn (RecentMessageIds).
    int32_t generateMessageOutId() const;
    // The counter, then counts on; from kMaxAutoMessageId it starts again at
    // kFirstAutoMessageId, so that value itself is never returned. Any thread.
    int32_t generateAutoMessageId();
    // The next auto id. A value below kFirstAutoMessageId is refused with an error
    // line: it could clash with outgoing ids.
    int32_t autoMessageCounter() const { return autoMessageCounter_; }
    void setAutoMessageCounter(int32_t counter);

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
    // Under the count's lock, with the same news to the hub as the steps above; a
    // negative count is refused with an error line.
    void setLiveMessages(int32_t count);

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
    // Only the bits; disableMessagePlayback and enableMessagePlayback also act on them.
    void setDisablePlayMessages(int32_t factors) { disablePlayMessages_ = factors; }

    // ===== Incoming messages (MessageManagerIncoming.cpp) =====
    // Begin results.
    enum : int32_t { InBeginAccepted = 0, InBeginNoContact = 1, InBeginRefused = 3 };
    // The interval of the check for idle and stalled incoming messages, seconds.
    static constexpr double kInCachedInterval = 0.5;
    // A recent message of a conversation is at most this old, seconds.
    static constexpr double kNewIncomingAge = 5.0;
    using MessageCondition = std::function<bool(const std::shared_ptr<MessageInContext>&)>;

    // Sync on the queue (the transport thread waits): registers a new incoming
    // message; 0 accepted (also a repeated begin from the same contact), 1 no
    // contact, 3 refused. The offline flag has no effect.
    int32_t onMessageInBegin(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                             int32_t messageId, int32_t codecId, const std::optional<std::vector<uint8_t>>& header,
                             int32_t duration, double timestamp, const std::shared_ptr<AesKey>& aesKey,
                             const std::optional<std::string>& subChannel,
                             const std::shared_ptr<ChannelUser>& channelUser, int32_t role,
                             const std::optional<std::string>& serverId, const std::optional<std::string>& vid,
                             bool offline);
    // Queued: one audio packet, in arrival order.
    void onMessageInData(int64_t messageId, int64_t packetId, const std::vector<uint8_t>& data);
    // Sync on the queue: the sender ended the message; NO for an unknown one. The
    // holder, when given, learns whether packets were lost.
    bool onMessageInEnd(const std::shared_ptr<Contact>& contact, int32_t messageId, bool complete, int32_t size,
                        const std::shared_ptr<DataContainer>& lostPackets);
    // On the queue.
    std::shared_ptr<MessageInContext> findIncoming(int32_t messageId) const;
    void removeIncoming(const std::shared_ptr<MessageInContext>& context);

    // The incoming context's reports (queued).
    void onMessageInReadyToPlay(const std::shared_ptr<MessageInContext>& context);
    void onMessageInComplete(const std::shared_ptr<MessageInContext>& context);
    void onMessageInPlayComplete(const std::shared_ptr<MessageInContext>& context);
    void onPlayerPlaybackError(const std::shared_ptr<MessageInContext>& context);
    void onAlertCompleted();

    // Queued: starts the next ready message when allowed.
    void checkInActive();
    // On the queue: the first ready message matching the filters (either may be
    // nil); with start YES it becomes current and plays.
    std::shared_ptr<MessageInContext> findInReadyMessage(bool start, const std::shared_ptr<Contact>& contact,
                                                         const std::shared_ptr<HistoryItem>& message);
    // On the queue; the second flag has no effect.
    void stopCurrentInMessage(bool force, bool pause);
    void countPendingMessage(const std::shared_ptr<MessageInContext>& context, bool up);
    void setMessageRead(const std::shared_ptr<MessageInContext>& context, bool isRead);
    void configureContact(const std::shared_ptr<MessageInContext>& context);

    // Queued: the playback-disable factors.
    void disableMessagePlayback(int32_t factor);
    void enableMessagePlayback(int32_t factor);
    static std::string playbackFactorToString(int32_t factors);

    // Queued: the idle and stall check, and its 0.5 s timer on the engine queue.
    void checkInCached();
    void checkInCachedTimer();
    // Queued: plays the last message again; forgets it when its contact is gone.
    void repeatLastIncomingMessage();
    void checkLastInMessageContact();
    // Queued: the queued incoming messages of every other contact go to the history.
    void endMessagesFromContact(const std::shared_ptr<Contact>& contact);
    // Queued: stops the current incoming message on the channel when the user is
    // its author (MessageManagerChannelAuthor.cpp); either nullptr is ignored.
    void endMessagesFromContact(const std::shared_ptr<User>& user, const std::shared_ptr<Channel>& channel);

    // The conversation context rule: whether a message (contact, subchannel,
    // addressee, roles, author) belongs to the active conversation.
    bool isSameContext(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                       const std::optional<std::string>& channelUser, int32_t userRole,
                       const std::optional<std::string>& author, const std::shared_ptr<Contact>& activeContact,
                       const std::optional<std::string>& activeSubchannel,
                       const std::optional<std::string>& activeChannelUser) const;
    bool isSameContext(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                       const std::optional<std::string>& channelUser, int32_t userRole,
                       const std::optional<std::string>& author, const SelectedContact& selected) const;
    // On the queue: the newest recent (at most 5 s old) incomplete message of a conversation.
    std::shared_ptr<MessageInContext> findNewIncomingMessage(const std::shared_ptr<Contact>& contact,
                                                             const std::optional<std::string>& subChannel,
                                                             const std::optional<std::string>& channelUser,
                                                             int32_t roles) const;
    // On the queue: sets or clears the bit on the current and waiting messages.
    void checkPendingMessagesFlag(int32_t bit, const MessageCondition& startCondition, const MessageCondition& filter);
    // Queued re-evaluations.
    void checkSolo(const std::shared_ptr<Contact>& contact);
    void checkBusy(bool busy);
    void checkSubchannel(const std::shared_ptr<SelectedContact>& selected);
    void checkMuteUntrusted(const std::shared_ptr<Contact>& channel, const std::shared_ptr<SelectedContact>& selected);

    // Any thread: read the atomic mirrors of the current and the last message.
    bool hasLastMessage() const { return hasLastMessage_; }
    void setHasLastMessage(bool has) { hasLastMessage_ = has; }
    // An incoming message is current and not paused, and from whom.
    bool isReceiving() const;
    std::shared_ptr<Contact> getIncomingContact() const;
    // nullptr: nothing is received.
    void setIncoming(std::shared_ptr<Contact> contact);
    std::shared_ptr<MessageInContext> getActiveMessageIn() const;
    std::shared_ptr<MessageInContext> getLastMessageIn() const;
    // The current message (its contact becomes the incoming one) and the last one.
    void setInContext(std::shared_ptr<MessageInContext> context);
    void setInLast(std::shared_ptr<MessageInContext> context);
    std::vector<std::shared_ptr<MessageInContext>> getInActive() const { return inActive_.queue(); }
    std::shared_ptr<Contact> getLastIncomingContact() const;
    std::string getIncomingSpeakerUsername() const;
    std::shared_ptr<ChannelUser> getIncomingAuthorChannelUser() const;
    // The contact list's user named like the current message's author, else a new
    // user of that name; nullptr without a current message.
    std::shared_ptr<User> getIncomingAuthor() const;
    int32_t getIncomingTime() const;
    void setGain(int32_t gain);
    void setVolume(int32_t volume);
    bool isNewConversation() const { return false; }

    // ===== Tunnels (MessageManagerTunnels.cpp) =====
    // An old desktop client for Windows, which takes no incoming tunnel.
    static bool isOldWindowsClient(const Contact& contact);
    // Sync on the queue: creates the contact's incoming tunnel, or resets the one
    // it has; nullptr for no contact or an old desktop client.
    std::shared_ptr<MessageTunnelIn> onTunnelInCreate(const std::shared_ptr<Contact>& contact, int32_t codecId,
                                                      const std::vector<uint8_t>& codecHeader, int32_t duration,
                                                      const std::shared_ptr<AesKey>& key, const std::string& uid);
    // Caller's thread: NO when the contact has no incoming tunnel. The pause ends
    // the tunnel's current message as complete, the cancel as not complete.
    bool onTunnelInPause(const std::shared_ptr<Contact>& contact, const std::string& uid, int32_t size,
                         const std::shared_ptr<DataContainer>& lostPackets);
    bool onTunnelInCancel(const std::shared_ptr<Contact>& contact);
    // The tunnel was dropped for want of keep-alives: its current message, which no
    // packet can reach any more, ends as at a cancel. Queued, as the tunnels' pass
    // that calls it holds their lock, which the queue's work takes.
    void onTunnelInExpired(const std::shared_ptr<MessageTunnelIn>& tunnel);
    // Both tunnels of the contact; ends the outgoing message that runs over its
    // tunnel. nullptr is ignored.
    void onTunnelCancelAll(const std::shared_ptr<Contact>& contact);
    bool onTunnelInKeepAlive(const std::shared_ptr<Contact>& contact, int32_t messageId);
    // On the queue, right after a live begin to a user: sets up a tunnel for the
    // next message.
    void startTunnel(const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder);
    // On the queue: the working tunnel a new message to the contact in that codec
    // may use instead of a begin request, or nullptr.
    std::shared_ptr<MessageTunnelOut> reusableTunnel(const std::shared_ptr<Contact>& contact, int32_t codecId) const;

    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

private:
    // A contact's name for the log lines; "(null)" without one.
    static std::string logNameOf(const std::shared_ptr<Contact>& contact);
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
    // On the queue: completes an incoming message that is still open, as its end does.
    void completeInMessage(const std::shared_ptr<MessageInContext>& context);
    // On the queue, at a begin of the contact's: completes his tunnel's message still open.
    void endTunnelMessageOf(const std::shared_ptr<Contact>& contact);
    // The tunnel path of an incoming packet whose message id names no message (on the queue).
    void onTunnelInData(int64_t tunnelId, int64_t packetId, const std::vector<uint8_t>& data);
    // An id for a new incoming tunnel that no incoming message or tunnel uses.
    int32_t freeTunnelInId() const;
    // nullptr once the hub has begun to end.
    std::shared_ptr<TovikClient> hub() const;

    TovikClient& client_;
    QueueRunner runner_{std::string("MessageManager"), QueueRunner::Closable::Yes};
    MessageTunnelManager tunnels_{client_};
    std::atomic<int32_t> autoMessageCounter_{kFirstAutoMessageId};
    mutable RecentMessageIds recentOutIds_;
    std::atomic<int32_t> disablePlayMessages_{0};
    mutable std::mutex liveMessagesSync_;
    int32_t liveMessages_ = 0;  // under liveMessagesSync_
    mutable std::mutex outContextMutex_;
    std::shared_ptr<MessageOutContext> outContext_;  // under outContextMutex_
    Queue<std::shared_ptr<MessageOutContext>> outBackground_;
    Queue<std::shared_ptr<MessageInContext>> inActive_;

    // The current incoming message becomes inContext and inLast.
    void makeCurrent(const std::shared_ptr<MessageInContext>& context);
    // The ready-to-play decision, on the queue.
    void decideReadyToPlay(const std::shared_ptr<MessageInContext>& context);
    void onMessagePlaybackEnabled();
    // The on-queue parts of checkInCached and checkInCachedTimer.
    void checkInCachedOnQueue();
    void checkInCachedTimerOnQueue();
    std::shared_ptr<SelectedContact> selectedTarget() const;

    std::atomic<bool> hasLastMessage_{false};
    mutable std::mutex incomingMutex_;
    std::shared_ptr<Contact> incomingContact_;                 // under incomingMutex_
    std::shared_ptr<MessageInContext> inContext_;              // under incomingMutex_
    std::shared_ptr<MessageInContext> inLast_;                 // under incomingMutex_
    std::shared_ptr<std::atomic<bool>> inCachedTimer_;         // on the queue; set while the check runs
};

}  // namespace tovik
