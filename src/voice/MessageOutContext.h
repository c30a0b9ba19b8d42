#pragma once

#include "audio/AlerterCallback.h"
#include "audio/EncoderListener.h"
#include "foundation/LockedField.h"
#include "voice/MessageContext.h"
#include "voice/MessageOutType.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

class AesKey;
class AudioStream;
class ChannelUser;
class EncipherImpl;
class Encoder;
class History;
class HistoryItemAudioOut;
class MessageTunnelOut;
class NetworkAddress;
class NetworkMessageBegin;
class TovikClient;
namespace kit {
class RunLoopTimer;
}

// One outgoing voice message from the press of the talk button until its packets
// are delivered or handed to the history for a later resend: a Live message
// streamed while recorded, an Offline one recorded for later, or a Retry of a
// stored one. It owns the encoder, stores every packet (at most 65536; an offline
// or redirected one at most the offline duration), opens the audio stream to the
// location that took the begin request and sends the packets through it,
// enciphered with the message key.
//
// Threads: made and configured on the engine queue; encoder callbacks on the
// recorder's queue; the begin request's outcome on its completion queue; the
// background delivery timer on the transport thread. The context's lock is a
// recursive monitor over compound steps; taking a packet and writing it to the
// stream happen under a send lock of their own (taken before the context's), so
// packets leave in order when the recorder and the delivery timer send at once.
// Every field may be read without a lock.
class MessageOutContext : public MessageContext,
                          public EncoderListener,
                          public AlerterCallback,
                          public std::enable_shared_from_this<MessageOutContext> {
public:
    static constexpr int64_t kMaxPackets = 65536;
    // How long stop() waits for the recorder's last packet, seconds.
    static constexpr double kRecorderStopWait = 0.2;
    using CloseBlock = std::function<void()>;

    // A new recording (Live until configured otherwise) with its own history entry.
    static std::shared_ptr<MessageOutContext> initWithClient(std::shared_ptr<TovikClient> client);
    // A Retry of the stored entry; the block is queued on the client queue at close.
    static std::shared_ptr<MessageOutContext> initWithClient(std::shared_ptr<TovikClient> client,
                                                             std::shared_ptr<HistoryItemAudioOut> historyItem,
                                                             CloseBlock dispatchBlock);
    ~MessageOutContext() override;

    static std::string messageTypeToString(int32_t type);
    static std::string messageOutErrorToString(int32_t error);

    // --- Configuration (engine queue) ---
    void configureLive(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                       const std::shared_ptr<ChannelUser>& channelUser, int32_t roles,
                       const std::shared_ptr<Encoder>& encoder,
                       const std::shared_ptr<NetworkMessageBegin>& networkMessageBegin,
                       const std::optional<std::string>& eid);
    // Over a working tunnel, whose id and key the engine has given the context:
    // connected at once, the stream continuing the tunnel's packet numbering.
    void configureTunnel(const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder,
                         const std::shared_ptr<MessageTunnelOut>& tunnel, const std::optional<std::string>& eid);
    void configureOffline(const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder);
    void configureRetry(const std::shared_ptr<Contact>& contact, int32_t duration,
                        const std::shared_ptr<AudioData>& data,
                        const std::shared_ptr<NetworkMessageBegin>& messageBegin);
    void setKey(const std::shared_ptr<AesKey>& key);
    void prepareEncoder();

    // --- Start of recording ---
    void checkState();
    void checkStartState();
    void onAlertCompleted() override;

    // --- Encoder callbacks (recorder queue) ---
    void onEncoderReady() override;
    void onEncoderStart() override;
    void onEncoderData(const PacketData& data, int32_t length) override;
    void onEncoderStop() override;
    void onEncoderErrorMicrophoneDevice() override;
    void onEncoderErrorCodecImplementation() override;
    void onError(int32_t error);

    // --- Sending ---
    void send();
    bool isSending() const;

    // --- The begin request's outcome ---
    // Runs the context's begin request; its answer comes to onConnectOver (a
    // Retry's on the client queue).
    void runBegin(const std::shared_ptr<NetworkMessageBegin>& request);
    void onConnectSuccedeed(const std::shared_ptr<NetworkMessageBegin>& request,
                            const std::shared_ptr<NetworkAddress>& address, const std::optional<std::string>& vid);
    void onConnectOver(const std::shared_ptr<NetworkMessageBegin>& request);

    // --- Ending and background delivery ---
    void stop();
    bool disconnect();
    void close();
    bool switchToBackground();
    void startBackgroundTimer();
    void onTimer();
    void redirectToOffline();
    bool convertToOffline();
    void resetAudioStream();

    // --- History status and resend ---
    void updateHistoryRecentStatus();
    void saveToHistory();
    void scheduleResend(bool skipUserCheck);
    void retry();

    // --- Queries (any thread) ---
    bool isTunneled() const { return tunnel_.get() != nullptr; }
    bool isAsynchronous() const { return async_; }
    bool isConnecting() const;
    bool isConnected() const;
    bool isDeliveryPending() const;
    bool isFinished() const;
    bool isStopped() const { return stopped_; }
    bool isClosed() const { return closed_; }
    bool isAlternate() const { return alternate_; }
    bool isInboxFull() const { return inboxFull_; }
    // The contact answered the begin request with a refusal (its own notice tells the
    // user why), rather than leaving it unanswered.
    bool isRefused() const { return refused_; }
    // A live message that waited for its begin to be answered and never connected:
    // nothing was recorded and nothing went. Such a press is a failed message.
    bool neverConnected() const;
    double getLevel() const;
    int32_t getAvgBitrate() const { return recordBitrate_; }
    int32_t getPacketCount() const { return recordPackets_; }
    std::shared_ptr<HistoryItemAudioOut> getHistoryItem() const { return historyItemAudioOut_.get(); }
    std::shared_ptr<EncipherImpl> getEncipher() const { return encipher_.get(); }
    std::shared_ptr<Encoder> encoder() const { return encoder_.get(); }
    // The stream the packets go out on; a reset replaces it.
    std::shared_ptr<AudioStream> audioStream() const { return audioStream_.get(); }
    std::shared_ptr<NetworkMessageBegin> messageBegin() const { return messageBegin_.get(); }
    int32_t messageType() const { return messageType_; }
    bool serverRecording() const { return serverRecording_; }
    void setServerRecording(bool recording) { serverRecording_ = recording; }
    // Seconds since 2001-01-01 when recording started; 0 before.
    double startTime() const { return startTime_; }
    int32_t sendPosition() const { return sendPosition_; }

    MessageOutContext(const MessageOutContext&) = delete;
    MessageOutContext& operator=(const MessageOutContext&) = delete;

private:
    explicit MessageOutContext(std::shared_ptr<TovikClient> client);

    bool historyIsCurrent() const;
    // Files the entry of a message that never connected as failed, without audio.
    void saveAsFailed();
    int32_t offlineLimitMs() const;
    bool offlineLimitApplies() const;
    void takeEncoderDetails(const std::shared_ptr<Encoder>& encoder);
    void countLive();
    void uncountLive();
    // The store's stop step (step 10): stop, and end the engine's current message.
    void stopRecordingAtLimit();
    void stopTimer();
    void runEndRequest(const std::shared_ptr<class NetworkMessageEnd>& request);
    // Ends a tunnel message of n packets with the pause request (MessageOutContextTunnel.cpp).
    void pauseTunnel(const std::shared_ptr<MessageTunnelOut>& tunnel, int32_t packets);
    // The store's tunnel check: NO when the message must stop for a broken tunnel.
    bool keepsTunnelOrGoesOffline();
    std::optional<std::vector<uint8_t>> encipheredHeader() const;
    void onAlertCompletedRun();
    // The receiving client holds the id for another sender: the same begin goes out
    // under a new id, which the stream and the end request take (nothing went out
    // under the old one). NO when the refusal stands.
    bool beginAgainUnderNewId(const std::shared_ptr<NetworkMessageBegin>& refused);

    const std::shared_ptr<TovikClient> client_;
    const std::shared_ptr<History> history_;
    mutable std::recursive_mutex lock_;
    // Taking a packet and writing it to the stream, in order.
    std::mutex sendLock_;
    // Starting the recording, once.
    std::mutex startLock_;
    mutable std::mutex encoderStopMutex_;
    std::condition_variable encoderStop_;

    std::atomic<bool> alternate_{false};
    std::atomic<bool> async_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> connecting_{true};
    std::atomic<bool> disconnectStarted_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> inboxFull_{false};
    std::atomic<bool> refused_{false};
    std::atomic<bool> serverRecording_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> disconnected_{false};
    std::atomic<bool> encoderReady_{false};
    bool encoderRunning_ = false;  // under encoderStopMutex_
    std::atomic<bool> encoderStarted_{false};
    std::atomic<bool> liveAccounted_{false};
    std::atomic<bool> preparedEncoder_{false};
    std::atomic<bool> saved_{false};
    std::atomic<bool> scheduledResend_{false};
    std::atomic<bool> startEncoder_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> supportsOffline_{false};
    std::atomic<int32_t> messageType_{MessageOutTypeLive};
    std::atomic<int32_t> recordBitrate_{0};
    std::atomic<int32_t> recordPackets_{0};
    std::atomic<int32_t> sendPosition_{0};
    std::atomic<double> startTime_{0};
    double recordDataAmount_ = 0;  // under lock_
    LockedField<std::shared_ptr<AesKey>> keyValue_;
    LockedField<std::shared_ptr<AudioStream>> audioStream_;
    LockedField<CloseBlock> closeBlock_;
    LockedField<std::shared_ptr<EncipherImpl>> encipher_;
    LockedField<std::shared_ptr<Encoder>> encoder_;
    LockedField<std::shared_ptr<HistoryItemAudioOut>> historyItemAudioOut_;
    LockedField<std::shared_ptr<NetworkAddress>> streamLocation_;
    LockedField<std::shared_ptr<NetworkMessageBegin>> messageBegin_;
    LockedField<std::shared_ptr<MessageTunnelOut>> tunnel_;
    LockedField<std::optional<std::string>> eid_;
    LockedField<std::shared_ptr<kit::RunLoopTimer>> timer_;
};

}  // namespace tovik
