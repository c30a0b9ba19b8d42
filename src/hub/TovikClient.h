#pragma once

#include "foundation/LockedField.h"
#include "hub/ServiceAlertEntry.h"
#include "hub/events/ErrorEvent.h"
#include "hub/AccountKeyPair.h"
#include "requests/CachedCommandHost.h"
#include "requests/RequestClient.h"
#include "hub/CommandDispatchTable.h"
#include "hub/IncomingCommandTable.h"
#include "hub/CommandsQueue.h"
#include "hub/events/Event.h"
#include "hub/events/EventManager.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/http/HttpClient.h"
#include "kit/http/UrlConnection.h"
#include "foundation/Queue.h"
#include "foundation/QueueRunner.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryEvents.h"
#include "ptt/BlueToothLEDelegate.h"
#include "transport/QosDelegate.h"
#include "transport/ServerEventsDelegate.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AccountEntry;
class AesKey;
class Alerter;
class BlePeripheralDetails;
class BlueToothLE;
class CachedCommandList;
class CallAlertFilter;
class ChannelInvitation;
class CodecFactory;
class ConnectionUdp;
class ContextSx;
class ChannelInvitation;
class Contact;
class ContactData;
class Conversation;
class ContactInvitation;
struct StatusUpdate;
class ContactList;
class ContactListEvent;
class ProtocolParser;
class TovikConnection;
class User;
class Customization;
class DownLoadEntry;
class DuplicateManager;
class GeoLocationUpdateListener;
struct GeoLocation;
class LocationHelper;
class History;
class HistoryItem;
class HistoryItemAlert;
class NetworkDialogue;
class HistoryItemLocation;
class HistoryCallAlertEvents;
class HistoryLocationEvents;
class User;
class Channel;
class HubAudioHost;
class HubContactList;
class HubSignerLookup;
class RsaKeyPair;
class LoginServerConnector;
class MessageManager;
class MessageInContext;
class MessageOutContext;
class HistoryItemAudioIn;
class ChannelUser;
class NotificationEvent;
class NotificationsManager;
class NetworkAddress;
class Profile;
class ProfileRequest;
class QualityOfService;
class RsaKeyPublic;
class ServerEventsDelegate;
class NetworkSupernodeReconnect;
class SupernodeKeyCache;
class Trigger;
struct LoginServerError;
struct SignInError;
class UnFinishedMessageList;
class ImageMessage;
class UnFinishedMessage;
class VoteList;
class Supernodes;
namespace kit {
class Image;
class RunLoop;
class RunLoopTimer;
class Thread;
}

// The single client hub, reached through Tovik::getClient(). It hears the events of
// its login-server connector as that connector's EventListener; it is not a
// listener of its own bus.
class TovikClient : public std::enable_shared_from_this<TovikClient>,
                    public EventListener,
                    public CachedCommandHost,
                    public RequestClient,
                    public ServerEventsDelegate,
                    public QosDelegate,
                    public kit::UrlConnectionDelegate,
                    public HistoryDelegate,
                    public HistoryAudioEventsDelegate,
                    public BlueToothLEDelegate {
public:
    static constexpr const char* kClientQueueName = "tovik.client";

    // --- Construction and lifetime (hub/TovikClient.cpp) ---
    // The hub for the device id: every field at its default, the engines and
    // shared lists made, the contact-signer lookup and the request environment
    // installed and the player/recorder thread started. The command thread starts with the first
    // queued command.
    explicit TovikClient(std::string did);
    // With the accessor's device id (Tovik::getDID()).
    TovikClient();
    // Ends the command and player/recorder threads and removes the hub's lookup.
    ~TovikClient() override;

    // The run loop of the thread "Tovik_Player_Recorder", which runs from
    // construction on; audio queues are made on it so that their callbacks run
    // there. Never nullptr.
    std::shared_ptr<kit::RunLoop> getPlayerRecorderRunloop() const;

    // The hub's serial queue "tovik.client", or nullptr until the command thread has
    // made it with makeClientQueue().
    std::shared_ptr<kit::DispatchQueue> getClientQueue() const;
    // Queues the block on the client queue. Before the queue exists the block is
    // kept and queued, in submission order, when the queue is made: client-queue
    // work relies on running serialized with the other client-queue work, so it is
    // neither run elsewhere nor dropped (until shutDown() closes the queue). Any thread.
    void runOnClientQueue(std::function<void()> block);
    // Makes the client queue (once, and not after shutDown()); the command thread
    // calls it as it starts, before its first command.
    void makeClientQueue();
    // shutDown()'s part: drops the blocks still waiting and every later one, and
    // returns once the block running now is done.
    void closeClientQueue();

    // --- Internal commands and the command thread (hub/TovikClientCommands.cpp) ---
    // Hands the command to the command thread and returns at once: starts the
    // thread when there is none, drops a repeat of the command at the queue's head
    // (see HeadDuplicateRule), else puts it and posts one run of the command
    // thread's dispatch. Commands run one at a time in the order they were
    // accepted. nullptr is ignored. Any thread, the command thread included.
    void queueCommand(std::shared_ptr<Command> command);
    // Starts the command thread "TovikClient pump" when there is none (once, also
    // under concurrent calls). queueCommand() calls it. Any thread.
    void start();
    // The command thread's run loop: the hub's timers and posted work run on it,
    // between two commands. nullptr until the thread starts. Any thread.
    std::shared_ptr<kit::RunLoop> getClientRunloop() const override;
    std::shared_ptr<kit::Thread> getClientThread() const;
    // The rows that map command ids to workers; folders add theirs at
    // construction. Any thread.
    CommandDispatchTable& commandDispatchTable() { return commandDispatchTable_; }
    // Commands accepted and not yet taken by the command thread.
    int waitingCommandsCount() const { return commandsQueue_.commandsCount(); }
    // The command thread has set itself up (it then runs for the hub's life).
    bool running() const { return running_; }
    // Queues THEME_CHANGE and returns at once. Any thread.
    void themeChange();
    // THEME_CHANGE's worker: sends EVENT_THEME_CHANGE. Command thread.
    void doThemeChange();


    // --- The event bus and the hub's reactions (hub/TovikClientEvents.cpp; any thread) ---
    // Listeners are held weakly, each once; one that is gone is dropped.
    void addListener(const std::shared_ptr<EventListener>& listener);
    bool hasListener(const std::shared_ptr<EventListener>& listener) const;
    void removeListener(const std::shared_ptr<EventListener>& listener);
    // Runs the hub's own reaction on the caller's thread, then hands the event to
    // the bus, which delivers it to every listener on the main thread later. A
    // null event is ignored.
    void sendEvent(std::shared_ptr<const Event> event);
    // The hub's own reaction: geo tracking follows sign-in, sign-out, kick and new
    // settings; logins and sign-ups go to the crash reporter's usage events; a
    // profile-list update (payload std::vector<std::shared_ptr<Profile>>) renews
    // the pictures of the conversations of each user profile in it.
    void processEvent(const Event& event);
    // An event of the hub's login-server connector.
    void onEvent(const std::shared_ptr<const Event>& event) override;
    // The last sign-in outcome; an ErrorEvent with CLIENT_ERROR_NONE until one.
    std::shared_ptr<const ErrorEvent> lastErrorEvent() const { return lastErrorEvent_.get(); }
    void setLastErrorEvent(std::shared_ptr<const ErrorEvent> event) { lastErrorEvent_.set(std::move(event)); }
    // CLIENT_ERROR_NONE without a last error event, else its code.
    int lastErrorCode() const;
    // Replaces the last error event with a new one of that code.
    void updateLastError(int code);

    // --- Geo tracking (media/TovikClientGeoTracking.cpp; any thread) ---
    // Tracks with the configured report interval when the configuration asks for
    // it (resuming a suspended tracking), else stops tracking.
    void checkGeoTracking();
    // Online and not yet tracking: registers the listener with the location helper
    // (on the main run loop) and starts once "always" is granted.
    void startGeoTracking();
    // Keeps tracking but stops the location reports.
    void suspendGeoTracking();
    // Tracking off, the suspension cleared, the listener unregistered.
    void stopGeoTracking();
    bool isGeoTrackingEnabled() const { return true; }
    // One report of the enterprise edition while not suspended; no fix: error 33.
    void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location);
    // Made with the hub, never nullptr.
    const std::shared_ptr<GeoLocationUpdateListener>& getGeoLocationUpdateListener() const {
        return geoLocationUpdateListener_;
    }

    // --- Session state the screens read (any thread) ---
    bool signedIn() const { return signedIn_; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }
    bool signingIn() const { return signingIn_; }
    void setSigningIn(bool signingIn) { signingIn_ = signingIn; }
    bool signingOut() const { return signingOut_; }
    void setSigningOut(bool signingOut) { signingOut_ = signingOut; }
    // A sign-in is wanted (cleared by a failure, a sign-out or a kick).
    bool working() const { return working_; }
    void setWorking(bool working) { working_ = working; }
    // None of signingOut, signingIn and signedIn is set.
    bool signedOut() const { return !signingOut_ && !signingIn_ && !signedIn_; }
    // In the background, or the application shell tracks a background period.
    bool background() const override;
    // Logs the change and sets the hub's own background flag.
    void setBackground(bool background);
    // In the background and the configuration lets the hub pick the active contact.
    bool shouldAutoselectContact() const;
    // The login server speaks a protocol above 1: contact-list edits go through
    // the supernode.
    bool ssApiSupported() const;
    // The incoming channel invitations the contact list holds; always 0 in the
    // enterprise edition.
    int64_t channelInviteCount() const;
    std::string username() const override;
    void setUsername(std::string username);
    // The active account's contact list: the one held while the account is the
    // same, else a new one loaded from the account's stored list and
    // conversations, with the stored contact data applied
    // (operations/TovikClientContactList.cpp). Never nullptr.
    std::shared_ptr<ContactList> getContactList() const override;
    // The open history of the active account, or nullptr.
    std::shared_ptr<History> getHistory() const;
    void setHistory(std::shared_ptr<History> history);

    // --- The user's own status (hub/TovikClientStatus.cpp) ---
    // The presence the user chose: 1 available, 2 busy, 3 away, 4 headphones;
    // at construction the active account's stored one. Any thread.
    int getOnlineStatus() const { return onlineStatus_; }
    // A value outside 1 to 4 counts as 1. A change is stored, recorded on the
    // active account and announced with EVENT_ONLINE_STATUS_CHANGED, and while
    // signed in queues UPDATE_STATUS. Any thread.
    void setOnlineStatus(int status);
    // While signed in, queues UPDATE_STATUS, which sends the status again. Any thread.
    void updateStatus();
    // Busy (2) or away (3).
    bool isBusy() const;
    // Signed in and neither signing in nor out.
    bool isOnline() const;
    // The custom status text; at construction the configuration's. Any thread.
    std::string getCustomStatusText() const;
    // Ignores an empty text; line breaks become blanks. A changed text is stored
    // in the configuration, saved, and while signed in queues UPDATE_STATUS.
    void setCustomStatusText(const std::string& text);
    // Empties a custom status text that is set, as setCustomStatusText stores a change.
    void clearCustomStatusText();

    // --- What the requests read of the signed-in period (hub/TovikClientSession.cpp) ---
    // The active account's network name. Any thread.
    std::string network() const override;
    void setNetwork(std::string network);
    // Whether the login-server connection uses TLS; NO when there is none.
    bool useTLS() const override { return useTLS_; }
    void setUseTLS(bool useTLS) { useTLS_ = useTLS; }
    // The text naming this client's connection to the supernode in the signed-in period.
    std::string connectionCookie() const override;
    void setConnectionCookie(std::string cookie);
    // The device id the hub was made with.
    std::string getDeviceId() const override;
    // YES while the hub handles a kick of the signed-in user.
    bool isProcessingKick() const override { return processingKick_; }
    void setProcessingKick(bool processing) { processingKick_ = processing; }
    // Fetches, on the calling thread, the key the login server holds for the active
    // user: YES when it equals the public half of the client's own pair; NO when they
    // differ or the key cannot be had. Blocks up to the key request's time-out.
    bool validatePublicKey() override;
    // The connection-quality meter the hub made; nullptr only when one sets it so.
    std::shared_ptr<QualityOfService> getQualityOfService() const override;
    void setQualityOfService(std::shared_ptr<QualityOfService> qos);
    // Keep-alive figures in seconds for the current network type (Wi-Fi or not).
    int64_t serverSnKeepAliveTimeout() const override;
    int64_t rlkaTimeout() const override;
    int64_t snkaTimeout() const override;
    // The client's feature flags (ContactFeatureFlags).
    int64_t getFeatureFlags() const override { return featureFlags_; }
    void setFeatureFlags(int64_t flags) { featureFlags_ = flags; }
    // The signed-in user's display name: in the enterprise edition the full name the
    // contact list holds for the user, in the consumer edition the full name of the
    // user's own cached profile, when not empty; else the user name. Caller's thread.
    std::string getDisplayName() const;
    // The rank of the client's own connection, reported in its status.
    int connectionRank() const override { return connectionRank_; }
    void setConnectionRank(int rank) { connectionRank_ = rank; }
    // The language code the hub reports (the one chosen in the settings).
    std::string language() const override;
    // The voice message engine, made with the hub; never nullptr.
    const std::shared_ptr<MessageManager>& getMessageManager() const { return messageManager_; }
    // The messages awaiting a retry; made with the hub, never nullptr.
    const std::shared_ptr<UnFinishedMessageList>& unFinishedMessageList() const { return unFinishedMessageList_; }
    // The channel votes; made with the hub, never nullptr.
    const std::shared_ptr<VoteList>& getVoteList() const { return voteList_; }
    // Made by the command thread as it starts; nullptr before.
    std::shared_ptr<LoginServerConnector> getLoginServerConnector() const;
    std::shared_ptr<Supernodes> supernodes() const;
    // The codecs this client supports; made with the hub, never nullptr.
    const std::shared_ptr<CodecFactory>& getCodecFactory() const { return codecFactory_; }
    // The names of the factory's supported codecs, lowest codec bit first; bits
    // without a name are skipped.
    std::vector<std::string> getSupportedCodecNames() const override;
    // The sink of user alerts (sounds, vibration), given by the application; nullptr before.
    std::shared_ptr<Alerter> alerter() const;
    void setAlerter(std::shared_ptr<Alerter> alerter);
    // The filter of repeated incoming events; made with the hub, never nullptr.
    const std::shared_ptr<DuplicateManager>& getDuplicateManager() const { return duplicateManager_; }
    // The text-alert filters: recent alerts over 5 s, pushed ones over a day.
    const std::shared_ptr<CallAlertFilter>& recentCallAlertFilter() const { return recentCallAlertFilter_; }
    const std::shared_ptr<CallAlertFilter>& pushedCallAlertFilter() const { return pushedCallAlertFilter_; }
    // Waits between reconnect attempts, in seconds, in the order they are used.
    const std::vector<int>& reconnectIntervals() const { return kReconnectIntervals; }
    // The reasons offered when reporting a channel or a user.
    const std::vector<std::string>& reportChannelType() const { return kReportChannelType; }
    const std::vector<std::string>& reportUserType() const { return kReportUserType; }
    bool autoReconnect() const { return autoReconnect_; }
    void setAutoReconnect(bool autoReconnect) { autoReconnect_ = autoReconnect; }
    bool networkConnectionPresent() const { return networkConnectionPresent_; }
    int radioConnectionRank() const { return radioConnectionRank_; }
    bool tcpOnlyMobile() const { return tcpOnlyMobile_; }
    bool tcpOnlyWiFi() const { return tcpOnlyWiFi_; }
    // When the last contact notice went out, seconds since 1970 on the
    // server-corrected clock; the construction time until one does.
    double lastContactChangedTime() const { return lastContactChangedTime_; }
    // Bookkeeping times, seconds since 2001-01-01 UTC: the construction time until
    // the notices they name happen.
    double lastContactNotificationUpdateTime() const { return lastContactNotificationUpdateTime_; }
    double lastStatusUpdateTime() const { return lastStatusUpdateTime_; }
    double fastReconnectStartTime() const { return fastReconnectStartTime_; }

    // --- Backup server addresses and the hotspot check (hub/TovikClientBackupServers.cpp) ---
    // Both block the calling thread for up to the HTTP time-out per page.
    // Installs the backup addresses of the first of the edition's published pages
    // that carries any (YES); while backup addresses are installed it removes them
    // instead (NO). The profile list is emptied either way.
    bool getBackupServerList();
    // The addresses of one page (AlternateAddressPage); nothing for an empty address,
    // an answer other than 200 or 302, or a page without payload.
    std::optional<nlohmann::json> getAlternateServerAddresses(const std::string& address);
    static std::string unpackUrl(const std::string& entry);
    // YES when the service's plain-HTTP check page does not come back as expected,
    // as behind a captive portal; NO for an answer other than 200 or 302.
    bool isHotspot();

    // --- Service alerts already shown (hub/TovikClientServiceAlerts.cpp) ---
    // Reloads them from the store (ServiceAlertsFile); the constructor calls it.
    // Any thread.
    void getSavedServiceAlerts();
    std::vector<ServiceAlertEntry> serviceAlerts() const;
    // The stored form of the list (ServiceAlertsFile::toJson).
    nlohmann::json serviceAlertsToJSON() const;
    // Replaces the stored text with the list's.
    void saveServiceAlerts();
    // One log line per alert.
    static void showServiceAlerts(const std::vector<ServiceAlertEntry>& alerts);
    // Remembers an alert not shown before, keeping the list ordered by identifier,
    // and saves; NO, and nothing changed, for an alert already remembered.
    bool addServiceAlert(const ServiceAlertEntry& alert);

    // --- Contact selection (hub/TovikClientSelection.cpp) ---
    // The selected contact or channel, or nullptr. Any thread.
    std::shared_ptr<Contact> activeContact() const;
    // Selects the contact list's instance of the contact: a change is logged, given
    // to the push-to-talk controller, recorded on the active account and, in solo
    // mode, queues SOLO_MODE_CHANGE. A contact not in the list changes nothing.
    // Whenever a contact is active the watch is told which. Any thread.
    void setActiveContact(const std::shared_ptr<Contact>& contact);
    // Solo mode; a change queues SOLO_MODE_CHANGE. Any thread.
    bool solo() const { return solo_; }
    void setSolo(bool solo);
    // Makes the contact the active one (setActiveContact) and sends
    // EVENT_SELECT_CONTACT with it; nullptr changes nothing and sends nothing.
    void selectContact(const std::shared_ptr<Contact>& contact);

    // --- Incoming commands (hub/TovikClientIncoming.cpp; the calling thread) ---
    // Commands held until their sender's key is known; made with the hub.
    const std::shared_ptr<CachedCommandList>& cachedCommandList() const { return cachedCommandList_; }
    // The rows that map incoming command names to their handlers; folders add
    // theirs at construction.
    IncomingCommandTable& incomingCommandTable() { return incomingCommandTable_; }
    // Dispatches the parser's JSON body, as below: a packet from the transport, or
    // a held command replayed.
    void onIncomingConnection(const std::shared_ptr<ConnectionUdp>& connection,
                              const std::shared_ptr<ProtocolParser>& parser) override;
    void onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser);
    // A body that is no dictionary or has no "command" is logged and dropped; the
    // first row that takes the command goes to its handler, after the supernode
    // signature check where the row asks for it; any other is ignored. Nothing
    // here answers the peer, but for a body enciphered to another key than this
    // client's (refuseSealedRequest).
    void onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) override;
    // A request whose body stays sealed (enciphered to a key this client does not
    // hold, such as that of an earlier session) is logged with its sender and id
    // and, when its signature shows it came from the current supernode or a listed
    // user, answered {"error":"invalid"}, so that its sender sends it again or
    // shows it failed; the body is never read.
    void refuseSealedRequest(const std::shared_ptr<TovikConnection>& connection,
                             const std::shared_ptr<ProtocolParser>& parser);
    // Dispatches each element of "commands" in order, with the bulk packet's
    // connection and header.
    void onBulkCommand(const std::shared_ptr<TovikConnection>& connection,
                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // "alert", "channel_alert", "conversation_invite", "send_location" and
    // "receipt": finds and verifies the sender (a user, a channel with the author,
    // or one the supernode relayed and signed), runs the verified handler and
    // sends its answer; a command that fails a check is logged and dropped.
    void onIncomingCommand(const std::shared_ptr<TovikConnection>& connection,
                           const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json,
                           const std::string& command);
    // The supernode's "push" actions; none is answered.
    void onSupernodePush(const std::shared_ptr<TovikConnection>& connection,
                         const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // "name, author: A, behalf: B" of the parts present, for log lines.
    static std::string getName(const std::string& name, const std::string& author, const std::string& behalf);
    // Answers the request on its connection with the body (the success body when
    // none), behind a signed header of the active account, asking for delivery
    // confirmation, and then detaches the connection. Without a connection the
    // answer goes to the contact's most reliable address (and its TCP form when
    // it is UDP of a rank above 10) under the request's connection id. Without
    // either, or without a contact, nothing is sent.
    void replyWithMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<TovikConnection>& connection,
                          const std::shared_ptr<ProtocolParser>& parser,
                          const std::optional<std::string>& message) override;

    // --- Incoming voice messages (voice/TovikClientMessageIn.cpp; transport thread) ---
    // "message": checks the sender, its signature, the codec and the key, hands the
    // message to the engine and answers; a command from a contact whose key is not
    // known yet is held for 5 s and replayed when the key comes.
    void onMessageBegin(const std::shared_ptr<TovikConnection>& connection,
                        const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // "end_message": ends an incoming message, or stops the outgoing one the
    // receiving party asks to stop.
    void onMessageEnd(const std::shared_ptr<TovikConnection>& connection,
                      const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // "connection_unreliable" (supernode-signed): TCP only for this network type, then
    // a new sign-in.
    void onConnectionUnreliable(const std::shared_ptr<TovikConnection>& connection,
                                const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // The tunnel commands of a listed user, signed with the user's key
    // (voice/TovikClientTunnelCommands.cpp; transport thread): "message_setup"
    // creates or refreshes the user's incoming tunnel and answers its id,
    // "message_pause" ends the message running over it, "message_cancel" and
    // "message_cancel_all" end both of the user's tunnels, "message_ka" keeps the
    // incoming one alive. An unnamed or unlisted sender gets no answer.
    void onMessageSetup(const std::shared_ptr<TovikConnection>& connection,
                        const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onMessagePause(const std::shared_ptr<TovikConnection>& connection,
                        const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onMessageCancel(const std::shared_ptr<TovikConnection>& connection,
                         const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json, bool isAll);
    void onMessageKeepAlive(const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // Sends the reply behind a signed header on the connection, then detaches it.
    void replyWithCommand(const std::string& reply, const std::shared_ptr<TovikConnection>& connection);
    // An audio packet: to the voice engine unchanged.
    void onIncomingAudio(int64_t messageId, int64_t packetId, const std::vector<uint8_t>& data) override;
    // The engine's reports about incoming messages (least forms: the event
    // reactions belong to the hub's message events).
    void onMessageInBegin(const std::shared_ptr<MessageInContext>& context);
    void onMessageInEnd(const std::shared_ptr<MessageInContext>& context);
    void onPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                          bool isAutoStart);
    void resetPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& item);
    bool shouldNotifyAboutUnansweredMessages() const;
    // The delivery receipt of a completed incoming message (client queue).
    void notifyAudioIn(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItemAudioIn>& item);

    // --- Outgoing receipts (voice/TovikClientReceiptSending.cpp) ---
    // One "received" to the sender of an incoming entry; an entry's own kind and
    // ids replace the three arguments. Without ids the entry fails, without
    // locations it waits on the contact's retry list; retrying asks for the next
    // retry entry when done. Caller's thread.
    void performNotifyReceived(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& item,
                               int32_t itemType, const std::string& serverId, const std::string& historyId,
                               bool retrying);
    // The receipt of the retried entry with up to 50 more due within 300 s, in one
    // request. Client queue.
    void performBatchNotifyReceived(const std::shared_ptr<HistoryItem>& item);
    // Each receipt's outcome (request thread); the work moves to the client queue
    // and is dropped there when the history store changed meanwhile.
    void onNetworkMessageStatusNotifyComplete(bool success, const std::shared_ptr<ContextSx>& context,
                                              const std::optional<std::string>& error);
    void onNetworkMessageStatusBatchNotifyComplete(bool success, const std::shared_ptr<ContextSx>& context,
                                                   const std::optional<std::string>& error);

    // --- Contact requests waiting for the user (hub/TovikClientNotifications.cpp) ---
    // Stores the notification (a contact request once per requester, in the
    // requests' order) and announces it: at once when signed in for over 20 s and
    // the last announcement is over 5 s old, else by one nameless contact request
    // 5 s later on the command thread. While neither signed in nor signing in
    // nothing is stored and a pending announcement is cancelled. Any thread.
    void saveNotification(const std::shared_ptr<NotificationEvent>& notification);
    // The deferred announcement: a contact request without a name.
    void sendCachedContactNotification();
    // Removes the stored notifications equal to it; NO for nullptr.
    bool forgetNotification(const std::shared_ptr<NotificationEvent>& notification);
    int64_t getContactRequestNotificationCount() const;
    // The stored notifications in order, less the requests of users already in
    // the contact list, which are dropped from the store.
    std::vector<std::shared_ptr<NotificationEvent>> getNotifications();
    const std::shared_ptr<NotificationsManager>& notificationsManager() const { return notificationsManager_; }
    // When the last sign-in completed, seconds since 2001-01-01; 0 when signed out.
    double signInTime() const { return signInTime_; }
    void setSignInTime(double time) { signInTime_ = time; }

    // --- Bluetooth LE buttons (ptt/TovikClientBle.cpp; main thread unless said) ---
    // Applies the "blueToothLe" setting: on, makes the button manager once (the
    // hub its delegate) and asks for the list of known buttons; off, stops a scan,
    // disconnects and empties the discovered list, keeping the manager.
    void startStopBlueToothLe();
    // The manager, or nullptr until the setting was first on. Any thread.
    std::shared_ptr<BlueToothLE> getBlueToothLe() const;
    // NO only when a manager exists and reports itself unsupported. Any thread.
    bool blueToothLeSupported() const;
    // A 10-second scan; nothing without a manager.
    void blueToothScan();
    // A copy of the known peripherals the manager last reported. Any thread.
    std::vector<std::shared_ptr<BlePeripheralDetails>> getBlueToothDevices() const;
    // The manager's reports: reconnection decisions, then the event to the
    // screens; a button state's action; the discovered known peripherals.
    void blueToothLE(BlueToothLE& manager, int event, const std::any& data) override;
    void blueToothLE(BlueToothLE& manager, int buttonState) override;
    void blueToothLE(BlueToothLE& manager,
                     const std::vector<std::shared_ptr<BlePeripheralDetails>>& discoveredDevices) override;
    // A press: a toggle under the push-to-talk lock, else down.
    void blueToothLEButton();
    // An empty text alert to the active contact when it is a user (not the echo
    // user), with the "alert sent" toast.
    void defaultCallAlert();
    void didChangeStatusBarFrame();
    // Queues BLUETOOTH_LE_EVENT; its worker sends the BlueToothLeEvent. Any thread.
    void bluetoothLeEvent(int event, const std::any& data);
    void doBluetoothLeEvent(int event, const std::any& data);
    // GET_BLUETOOTHLE_PERIPHERAL_LIST's worker: fetches the known-button list and
    // merges it (operations/TovikClientWebLists.cpp). Command thread.
    void doGetKnownPeripheralListFromServer();

    // --- Contact and channel operations ---
    // A channel subscription has started: posts a non-urgent contact-list-changed
    // notice so that the screens show the channels as connecting; counted in
    // contactListChangeNotices() (operations/TovikClientChannelVotes.cpp). Any thread.
    void onChannelSubscribeStarted() override;
    // The packet is the current supernode's: its user name (another name is
    // refused without a log line), and it came through the pipe of a TLS
    // transport or carries the supernode's signature
    // (operations/TovikClientStatusFrame.cpp).
    bool verifySupernodeSignature(ProtocolParser& parser) const;
    // An incoming "status_update" (transport thread): from the supernode's name
    // with its signature (or its TLS pipe) about the user or channel it names;
    // from anyone else, signed with that user's key, about that user only.
    // Refused ones are logged and change nothing; an accepted one sets
    // lastStatusUpdateCid() and goes on to its branch.
    void onStatusMessage(const std::shared_ptr<TovikConnection>& connection,
                         const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    std::string lastStatusUpdateCid() const;
    void setLastStatusUpdateCid(std::string cid);
    int64_t contactListChangeNotices() const { return contactListChangeNotices_; }
    // (operations/TovikClientContactList.cpp) Applies the account's stored contact data to the contact list: each record
    // is kept in the cached contact data, a user's gives its picture support and
    // feature flags, a channel's its picture support and policy. Nothing happens
    // without an account name or stored text. The flag only words the debug lines
    // (YES: the list came from the store). Any thread.
    void getContactData(bool fromStore);
    std::vector<std::shared_ptr<ContactData>> getCachedContactData() const;

    // --- Saving the contact list (operations/TovikClientListSaves.cpp) ---
    // The local list has changes the login server has not received.
    void invalidateContactList();
    // Queue SAVE_CONTACT_LIST, resp. SAVE_CONTACT_LIST_SSA; nothing in the
    // enterprise edition or while a save is queued and its worker has not run.
    // Any thread.
    void saveContactList();
    void saveContactListSSA();
    // The classic save: while signed in or signing out with unsynchronised
    // changes, stores the whole list and sends it to the login server; the
    // outcome becomes contactsSynchronized(). Command thread, or a worker's.
    void doSaveContactList();
    // The supernode road's save: stores the list locally only and counts it as
    // synchronised. Either saver stores and sends nothing while the list failed
    // to load (ContactList::loadFailed()). Any thread.
    void doSaveContactListSSA();
    // Writes the profile list on a high-priority global queue and clears
    // profileListDirty(); nothing in the enterprise edition. Returns at once.
    void doSaveProfileList();
    bool profileListDirty() const { return profileListDirty_; }
    void setProfileListDirty(bool dirty) { profileListDirty_ = dirty; }
    bool processingContactList() const { return processingContactList_; }
    // Writes the account's contact data (operations/TovikClientContactList.cpp);
    // nothing without an account or while the list failed to load.
    void doSaveContactData();
    // The end of a sign-in: conversations left while offline are left again
    // (operations/TovikClientConversations.cpp).
    void resendFailedConversationCommands();

    // --- Contact and channel entry points (operations/TovikClientOperations.cpp; any thread) ---
    // Each queues its internal command with the data keys named; a refused call
    // logs at most one error line and queues nothing. None waits for the network.
    // REMOVE_CONTACT {"contact", "delete"}, only for a contact of the list.
    void removeContact(const std::shared_ptr<Contact>& contact, bool deleteChannel);
    void searchContact(const std::string& text);
    // ADD_CONTACT {"user": a new User, "invite", "type"}; nothing for an empty name.
    void addContact(const std::string& name, bool isAuthorized);
    void addContact(const std::string& name, bool isAuthorized, const std::string& inviteCode, bool inviteMode);
    void contactSubscribe(const std::shared_ptr<Contact>& user);
    void declineContactRequest(const std::string& username, bool block);
    void declineContactRequests(const std::vector<std::string>& usernames, bool block);
    // Only while signed in.
    void addChannel(const std::string& name);
    void addChannel(const std::string& name, const std::optional<std::string>& passwordOnlyHash);
    void createChannel(const std::string& name, const std::string& description,
                       const std::optional<std::string>& password, int type);
    void updateChannel(const std::string& name, const std::string& description, bool hasPassword,
                       const std::optional<std::string>& password, int type);
    // Signed in, consumer edition, not a conversation.
    void getChannelDetails(const std::shared_ptr<Contact>& contact);
    // Stores the channel's password hashes (the password itself or its MD5 as the
    // password-only hash; the MD5 of that and the upper-case user name as the
    // password hash), then connects it; nothing for a name without a channel.
    void connectChannel(const std::string& name, const std::string& password, bool isPasswordHashed);
    void getChannelConnectedUsersEx(const std::string& name);
    void resetPendingMessages(const std::shared_ptr<Contact>& contact);
    void resetNewPendingMessages(const std::shared_ptr<Contact>& contact);
    void resetAllNewPendingMessages();
    void resetAllPendingMessages();
    // Clears every contact's pending count at once, under syncContactList().
    void resetAllPendingCounts();
    void wake();
    void blockChannelUser(const std::string& channel, const std::string& user);
    void blockChannelUser(const std::string& channel, const std::string& user, double releaseTime, double duration);
    void unblockChannelUser(const std::string& channel, const std::string& user);
    void muteChannelUser(const std::string& channel, const std::string& user, double releaseTime, double duration);
    void unMuteChannelUser(const std::string& channel, const std::string& user);
    void kickChannelUser(const std::string& channel, const std::string& user);
    void addChannelModerator(const std::string& channel, const std::string& user);
    void removeChannelModerator(const std::string& channel, const std::string& user);
    void addChannelAdmin(const std::string& channel, const std::string& user);
    void removeChannelAdmin(const std::string& channel, const std::string& user);
    void addTrustedUser(const std::string& channel, const std::string& user);
    void removeTrustedUser(const std::string& channel, const std::string& user);
    void getBlockedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                const std::optional<std::string>& filter);
    void getMutedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                              const std::optional<std::string>& filter);
    void getTrustedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                const std::optional<std::string>& filter);
    void isUserBlockedOnServer(const std::string& user, const std::string& channel);
    void getChannelAdminDetails(const std::string& channel);
    void getChannelTrustedUsers(const std::string& channel);
    void reportChannelUser(const std::string& channel, const std::string& user, const std::string& message);
    void reportChannel(const std::string& channel, int type, const std::string& message);
    // Reports a channel picture to the service.
    void reportChannelImage(const std::shared_ptr<ImageMessage>& image);
    void reportUser(const std::string& user, int type, const std::string& message,
                    const std::optional<std::string>& channel);
    void getChannelTopUsers(const std::string& channel);
    void getChannelUserReputation(const std::string& channel, const std::string& user);
    void getUserReputation(const std::string& user);
    void searchChannelEx(const std::string& text);
    void cancelSearchChannel();
    void getTrendingChannels();
    void getServiceAlerts();
    void getSoundAlertsList();
    void getThemeList(const std::optional<std::string>& url);
    void getChannelCategories();

    // --- Abuse reports (operations/TovikClientReports.cpp; command thread) ---
    // Each is one POST signed with the account's pair when it is valid; success
    // sends EVENT_CHANNEL_USER_REPORTED, EVENT_CHANNEL_REPORTED or
    // EVENT_USER_REPORTED, and every report but a dropped picture report sends its
    // analytics event. A reason type outside its list counts as 0.
    void doReportChannelUser(const std::string& channel, const std::string& user, const std::string& message);
    void doReportChannel(const std::string& channel, int64_t type, const std::string& message);
    void doReportUser(const std::string& user, int64_t type, const std::string& message, const std::string& channel);
    // Dropped with an error line when the author, the channel or the id is missing.
    void doReportChannelImage(const std::shared_ptr<ImageMessage>& image);

    // --- Web lists (operations/TovikClientChannelSearch.cpp, TovikClientWebLists.cpp; command thread) ---
    // Each blocks on one GET for up to the HTTP time-out.
    // Sends the channel search event, also empty after a failure.
    void doSearchChannelEx(const std::string& text);
    // A search under way is not interrupted.
    void doCancelSearchChannel();
    // Fills the contact list's trending list; sends EVENT_TRENDING_CHANNEL_LIST
    // whenever the list's address is set.
    void doGetTrendingChannels();
    // Announces an alert not seen before (ServiceAlertEvent) and remembers it.
    void doGetServiceAlerts();
    // Sends EVENT_ALERTS_LIST_RECEIVED with the valid sounds, also none.
    void doGetSoundAlertsList();
    // From the given theme server, else the built-in one; sends
    // EVENT_THEME_LIST_RECEIVED with the themes, also none.
    void doGetThemeList(const std::string& themeServerUrl);
    // Replaces the configuration's categories when the answer has any.
    void doGetChannelCategoryList();

    // --- Contact-list edits on two roads (operations/TovikClientListEdits.cpp; any thread) ---
    // Each changes the local list at once; with the supernode road
    // (ssApiSupported()) it sends the one edit command, else the classic save
    // follows. Refusals are logged as the operations say.
    void blockChannel(const std::string& name);
    void unblockChannels(const std::optional<std::vector<std::string>>& names);
    // An empty list sends ErrorEvent 55.
    void unblockContacts(const std::vector<std::string>& names);
    void addOutgoingContactInvite(const std::shared_ptr<ContactInvitation>& invitation);
    void addOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    void removeOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    // Looks the code up at the invitation site on the caller's thread; with an
    // inviting user, asks to add that user and keeps the invitation (YES).
    bool addIncomingContactInvite(const std::string& code);
    // YES when the user is listed and shows another name; the supernode road
    // keeps the old name in the user's pending command and stores the list.
    bool renameContact(const std::string& username, const std::string& fullName);
    void allowImages(bool allow, const std::string& channelName);
    void setChannelPassword(const std::string& channelName, const std::string& passwordOnlyHash);
    // The supernode road's password edit; ErrorEvent 55 for an unlisted channel.
    void saveChannelPassword(const std::string& channelName, const std::string& passwordOnlyHash);
    // Sent as "edit_muted_list" on both roads.
    void addMutedUser(const std::string& name);
    void removeMutedUser(const std::string& name);
    // Sends one edit command to the supernode; a failure reaches
    // onSmartSupernodeApiFailed() on the client queue. Command thread.
    void doSendSSA(const nlohmann::json& edit);
    // The "edit_list" items of the invitations, in the supernode's forms; an
    // incoming channel invitation without a time gets the current one.
    static nlohmann::json outgoingChannelListToJson(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations);
    static nlohmann::json outgoingContactInviteListToJson(
        const std::vector<std::shared_ptr<ContactInvitation>>& invitations);
    static nlohmann::json incomingContactInvitesToJson(
        const std::vector<std::shared_ptr<ContactInvitation>>& invitations);
    static nlohmann::json incomingChannelInvitesToJson(
        const std::vector<std::shared_ptr<ChannelInvitation>>& invitations);
    // Queue one "edit_list" command (SAVE_ROOT_LIST) adding or removing the items.
    void ssapiBlockedChannel(const std::vector<std::string>& names, bool isBlock);
    void ssapiOutgoingChannelInvite(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations, bool isAdd);
    void ssapiOutgoingContactInvite(const std::vector<std::shared_ptr<ContactInvitation>>& invitations, bool isAdd);
    void ssapiIncomingContactInvite(const std::vector<std::shared_ptr<ContactInvitation>>& invitations, bool isAdd);
    void ssapiIncomingChannelInvite(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations, bool isAdd);

    // --- The supernode's word on list edits (operations/TovikClientSupernodeEdits.cpp) ---
    // Undoes the local effect of one edit command; holds syncContactList() for
    // the whole change. Client queue.
    void rollbackSSA(const std::string& command, const nlohmann::json& data);
    // The supernode's signed edit commands (the dispatch checked the signature);
    // the transport thread.
    void onAddContactSSA(const std::shared_ptr<TovikConnection>& connection, const std::shared_ptr<ProtocolParser>& parser,
                         const nlohmann::json& json);
    void onRemoveContactSSA(const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onBlockContactSSA(const std::shared_ptr<TovikConnection>& connection,
                           const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onUnBlockContactSSA(const std::shared_ptr<TovikConnection>& connection,
                             const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onRenameContactSSA(const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onEditBuddyListSSA(const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onEditMutedListSSA(const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onEditListSSA(const std::shared_ptr<TovikConnection>& connection, const std::shared_ptr<ProtocolParser>& parser,
                       const nlohmann::json& json);
    // Hands the rollback of the command in "data" to the client queue.
    void onRollbackSSA(const std::shared_ptr<TovikConnection>& connection, const std::shared_ptr<ProtocolParser>& parser,
                       const nlohmann::json& json);
    // One side of an incoming "edit_list"; items that are not dictionaries or
    // lack their names are logged and skipped.
    void addRemoveOutgoingContactInvites(const nlohmann::json& items, bool isAdd);
    void addRemoveIncomingContactInvites(const nlohmann::json& items, bool isAdd);
    void addRemoveOutgoingChannelInvites(const nlohmann::json& items, bool isAdd);
    void addRemoveIncomingChannelInvites(const nlohmann::json& items, bool isAdd);
    // Guards a change of the contact list made of several steps.
    std::recursive_mutex& syncContactList() const { return syncContactList_; }

    // --- Votes, reputation, invitations and notices (operations/TovikClientChannelVotes.cpp) ---
    // A failed edit command: logged, undone for the error texts "connect failed"
    // and "send failed" only, and announced with ErrorEvent 54. Client queue.
    void onSmartSupernodeApiFailed(const std::string& command, const std::string& error, const nlohmann::json& data);
    // The workers of CHANNEL_VOTE, the reputation commands and
    // CHANNEL_INVITATION (command thread); their outcomes come as events:
    // VoteEvent, events 113 and 112 or ErrorEvents 63 and 62.
    void doChannelVote(const std::string& channelName, const std::string& vid, const std::string& action);
    void doGetChannelTopUsers(const std::string& channel);
    void doGetChannelUserReputation(const std::optional<std::string>& channel, const std::string& user);
    void doInviteUsersToChannel(const std::string& channelName, const std::vector<std::string>& users);
    // An incoming "channel_invite": kept only when its sender's signature
    // verifies, the sender is a listed user other than the user and it is no
    // repeat within 10 s; answered unless the signature failed. Transport thread.
    void onChannelInvite(const std::shared_ptr<TovikConnection>& connection,
                         const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // YES when the invitation joined the list; for a listed channel a new,
    // non-empty password hash replaces the channel's instead.
    bool addChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    void removeChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    // The user who came with the code: its outgoing invitation leaves the list
    // (the log and the analytics name the user, never the code); NO without one.
    bool confirmInvitedUserByCode(const std::string& code, const std::string& username);
    // Event 114 with the channel's name.
    void onChannelUsersChanged(const std::shared_ptr<Contact>& channel);

    // --- Pushed presence, votes and block updates (operations/, one file each; transport thread) ---
    // Starts an invitation request for every outgoing channel invitation waiting
    // for the user, taking them out of the list.
    void handleChannelInvitations(const std::shared_ptr<Contact>& user);
    // Queues KICK: another sign-in of the account replaced this one. Any thread.
    void kick();
    // "vote" and "update_votes": applied when the supernode or the channel itself
    // signed them; a channel whose key is not known yet has them held for 5 s.
    void onChannelVote(const std::shared_ptr<TovikConnection>& connection, const std::shared_ptr<ProtocolParser>& parser,
                       const nlohmann::json& json);
    void onChannelUpdateVotes(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // "block_update": one change of a user's standing in a channel, applied when
    // the supernode or the channel signed it.
    void onChannelBlockUpdate(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // Deletes the user's newest picture on the channel unless a later voice
    // message of the user follows it.
    void removeUsersLastImage(const std::string& username, const std::shared_ptr<Channel>& channel);

    // --- Channel connect and disconnect (operations/TovikClientChannelConnect.cpp) ---
    // The workers of CONNECT_CHANNEL, DISCONNECT_CHANNEL, GET_CHANNEL_DETAILS,
    // GET_CHANNEL_CONNECTED_USERS and the pending resets; command thread. A
    // conversation ("c##") and the supernode road (ssApiSupported()) connect and
    // disconnect with a list edit; else the channel's supernode is subscribed or
    // unsubscribed and the list saved later. A name that resolves to nothing gives
    // ErrorEvent 53 on connect.
    void doConnectChannel(const std::string& name, bool readOnly = false);
    void doConnectChannelSSA(const std::string& name, bool readOnly);
    void doDisconnectChannel(const std::string& name);
    void doDisconnectChannelSSA(const std::string& name);
    // InfoEvent "status.getting_channel_details", the login server's answer into
    // the channel, then event 39 whatever came.
    void doGetChannelDetails(const std::shared_ptr<Contact>& contact);
    // The connected users from the channel's locations: event 37, or ErrorEvent 26.
    void doGetChannelUsers(const std::string& name);
    void doResetPendingMessages(const std::shared_ptr<Contact>& contact);
    void doResetPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& item);
    void doResetNewPendingMessages(const std::shared_ptr<Contact>& contact);
    void doResetAllNewPendingMessages();
    void doResetAllPendingMessages();
    // EVENT_NEW_PENDING_MESSAGES_COUNT.
    void onPendingMessagesNewCountChanged();

    // --- Contact commands (operations/TovikClientContactCommands.cpp; command thread) ---
    // Each picks its road with ssApiSupported() when it runs. Results come as
    // events: 15 a user added, 27 a channel added, ErrorEvent 15 a listed channel.
    void doRemoveContact(const std::shared_ptr<Contact>& contact, bool deleteChannel);
    void doRemoveContactSSA(const std::shared_ptr<Contact>& contact, bool deleteChannel);
    void doRemoveContacts(const std::vector<std::shared_ptr<Contact>>& contacts);
    void doSearchContact(const std::string& text);
    void doContactSubscribe(const std::shared_ptr<Contact>& contact);
    // A repeated request to a listed user goes out at most once per 3600 s.
    void doAddContact(const std::shared_ptr<User>& user, const std::string& inviteCode);
    void doAddContactSSA(const std::shared_ptr<User>& user, const std::string& inviteCode);
    void doAddChannel(const std::string& name);
    void doAddChannelSSA(const std::string& name, const std::optional<std::string>& passwordOnlyHash);
    void doAddChannelWithPasswordHash(const std::string& name, const std::string& passwordOnlyHash);
    void doDeclineContact(const std::string& username, bool block);
    void doDeclineContactSSA(const std::string& username, bool block);
    void doDeclineContacts(const std::vector<std::string>& usernames, bool block);
    void doDeclineContactsSSA(const std::vector<std::string>& usernames, bool block);
    void doUnblockContactsSSA(const std::vector<std::string>& usernames);

    // --- Channel creation and update (operations/TovikClientChannelCreate.cpp; command thread) ---
    // Both block for the login server, which reports its own errors.
    void doCreateChannel(const std::string& name, const std::string& description, const std::string& password,
                         int type);
    // Only the owner sends a new password; a channel that an admin updates keeps
    // its hashes, which the server did not change. Event 46 unless the server
    // refused.
    void doUpdateChannel(const std::string& name, const std::string& description, bool passwordProtected,
                         bool setPassword, const std::string& password, int type);

    // --- Moderation of channel users (operations/TovikClientModeration.cpp; command thread) ---
    // Each sends one command to the channel's locations; only an accepted one
    // changes the channel copy, writes an outgoing history entry and sends
    // ChannelAdminDetailsEvent (and, for the role actions, its numbered event).
    // A channel that is not listed drops the action. Times: seconds, -1 for none.
    void doBlockChannelUser(const std::string& channel, const std::string& user, double releaseTime, double duration);
    void doUnblockChannelUser(const std::string& channel, const std::string& user);
    void doMuteChannelUser(const std::string& channel, const std::string& user, double releaseTime, double duration);
    void doUnMuteChannelUser(const std::string& channel, const std::string& user);
    void doKickChannelUser(const std::string& channel, const std::string& user);
    void doAddModerator(const std::string& channel, const std::string& user);
    void doRemoveModerator(const std::string& channel, const std::string& user);
    void doAddChannelAdmin(const std::string& channel, const std::string& user);
    void doRemoveChannelAdmin(const std::string& channel, const std::string& user);
    void doAddTrustedUser(const std::string& channel, const std::string& user);
    void doRemoveTrustedUser(const std::string& channel, const std::string& user);

    // --- Server lists of channel users (operations/TovikClientServerLists.cpp; command thread) ---
    // Each blocks for the login server and answers with its event; the totals are
    // the server's. Entries whose release time has passed are dropped.
    void doGetBlockedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                  const std::string& filter, bool saveInChannel);
    void doGetMutedChannelUsers(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                const std::string& filter, bool saveInChannel);
    void doGetTrustedChannelUsersEx(const std::string& channel, int64_t offset, int64_t limit, bool exact,
                                    const std::string& filter, bool saveInChannel);
    // YES when an entry for the user is still in force.
    void doIsUserBlockedOnServer(const std::string& user, const std::string& channel);
    void doGetChannelTrustedUsers(const std::string& channel);
    // The own roles follow the answer both ways: a name no longer listed clears them.
    void doGetChannelAdminDetails(const std::string& channel);

    // --- Group conversations (operations/TovikClientConversations.cpp) ---
    // Called on any thread; each starts one request to the current supernode and
    // applies its answer on the request's thread.
    void createConversation(const std::vector<std::string>& users);
    void addUsers(const std::vector<std::string>& users, const std::string& conversationId);
    void renameConversation(const std::shared_ptr<Conversation>& conversation, const std::string& newName);
    // A second leave within 10 s of the last one sent is ignored; signed out, the
    // conversation stays marked removed until the next sign-in leaves it.
    void leaveConversation(const std::shared_ptr<Conversation>& conversation);
    // The verified "conversation_invite": the reply body ("invalid" without "id").
    std::string processConversationInvite(const nlohmann::json& json);
    // "conversation_update" from the supernode (its signature) or a conversation
    // (signed with its key); anything else is dropped without a reply. Transport thread.
    void onConversationUpdate(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // The text items joined with ", ", each by its listed user's display name.
    std::string formatUsersList(const nlohmann::json& users) const;
    void updateConversationsInRecents();

    // --- Contact change notices (operations/TovikClientContactList.cpp; any thread) ---
    // Urgent: a ContactChangeEvent of the one contact at once; else the contact
    // joins those announced together, at most once per 3 s. nullptr is ignored.
    void onContactChangedNotify(const std::shared_ptr<Contact>& contact, bool urgent, bool statusChange = false);
    // Announces a changed contact list with EVENT_CONTACT_LIST_CHANGED: at once
    // when urgent, else once for a burst, 3 s after the first request and no
    // sooner than 3 s after the last such notice (local clock).
    void onContactListChangedNotify(bool urgent);
    void onContactListChangedNotify() { onContactListChangedNotify(false); }

    // --- Voice message progress (voice/TovikClientMessageState.cpp) ---
    // Tells the screens that a voice message started, connected, ended or failed:
    // EVENT_MESSAGE_STATE_CHANGED, with YES as its data, or no data for NO. Any thread.
    void onMessageStateChanged(bool state = false);

    // --- Outgoing voice messages (voice/TovikClientMessageOut.cpp) ---
    // The push-to-talk queue's start of a message to a listed contact: checks the
    // microphone permission and direct communication, then hands it to the engine.
    void messageStart(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                      const std::optional<std::string>& subChannel, int32_t roles);
    // Ends the current outgoing message; after more than 5 s of talking the
    // recipient is checked once.
    void messageEnd();
    // The engine's reports (engine queue unless said).
    void onMessageOutBegin(const std::shared_ptr<MessageOutContext>& context);
    void onMessageOutEnd(const std::shared_ptr<MessageOutContext>& context);
    void onMessageOutFinished(const std::shared_ptr<Contact>& contact, const std::shared_ptr<MessageOutContext>& context);
    void onMessageOutFailed(const std::shared_ptr<Contact>& contact);
    void onMessageOutFailed(const std::shared_ptr<MessageOutContext>& context, bool isActive, int32_t errorCode);
    // The live count left (YES) or returned to 0; only queues its work: the
    // engine holds its count's lock.
    void onLiveMessageOutActive(bool active);
    bool liveMessageOutActive() const { return liveMessageOutActive_; }
    // A contact or channel answered with an error text. signatureVerified: the
    // answer is signed by the user or relayed by the current supernode; only then
    // does "authorise" take the authorization away.
    void onNetworkErrorResponse(const std::shared_ptr<Contact>& contact, const std::string& error,
                                int32_t originalStatus, const std::optional<nlohmann::json>& json = std::nullopt,
                                bool signatureVerified = false);
    void removeAuthorization(const std::shared_ptr<Contact>& user);
    std::shared_ptr<NetworkAddress> getBestConfirmAddress(const std::string& name, bool isChannel) override;
    void onServerTcpSocketChanged() override;
    // The recording indicator on the status bar follows the engine.
    void showHideStatusRecording() const;
    // When the user last asked to start a message (seconds since 2001-01-01; 0
    // when none is timed) and to whom.
    double lastOutgoingMessageTime() const { return lastOutgoingMessageTime_; }
    void setLastOutgoingMessageTime(double time) { lastOutgoingMessageTime_ = time; }
    std::string lastOutgoingUser() const;
    void setLastOutgoingUser(std::string user) { lastOutgoingUser_.set(std::move(user)); }
    // Offline voice messages are limited to this many ms: the setting when
    // positive, else 60000.
    static constexpr int32_t kDefaultOfflineVoiceMessageDuration = 60000;
    int32_t getOfflineVoiceMessageDuration() const;
    void setOfflineVoiceMessageDuration(int32_t ms) { offlineVoiceMessageDuration_ = ms; }
    // Direct messages between users: always outside the enterprise edition.
    bool isDirectCommunicationAllowed() const;
    // EVENT_PENDING_MESSAGES_UPDATE.
    void onPendingMessagesCountChanged();

    // --- Checks of a recipient (signin/TovikClientRecipientChecks.cpp) ---
    // Asks the login server for the contact's public key, blocking; nullptr on failure.
    std::shared_ptr<RsaKeyPublic> getPublicKey(const std::shared_ptr<Contact>& contact,
                                               const std::optional<std::string>& network);
    // Whether the contact may be sent an offline voice message.
    bool getVoicesEnabled(const std::shared_ptr<Contact>& contact, bool skipOfflineModeCheck) const;
    // Checks on the caller's thread whether a voice message may be recorded for the
    // contact now (VoiceAvailability) and answers the engine's onVoicesEnabled.
    void checkVoicesEnabled(const std::shared_ptr<Contact>& contact, bool forceOffline,
                            const std::shared_ptr<MessageOutContext>& context);
    // --- The active account's history (history/TovikClientHistory.cpp) ---
    // Opens the store when history is available and none is open; closes it when
    // history is not available. Any thread.
    void checkHistory();
    void checkHistory(std::function<void()> onComplete);
    // Opens the active account's store, replacing one of another account; keeps an
    // open one of the same account. With wait, returns once the store has read its
    // database. A given completion runs on the client queue in every case.
    void checkHistory(bool wait, std::function<void()> onComplete);
    // Drops and stops the store, forgets every contact's retry and pending entries
    // and cancels the outgoing tunnels.
    void closeHistory();
    // CHECK_STORAGE's worker: EVENT_HISTORY_STORAGE_CHANGED, then the open check.
    void checkStorage();
    // Queues CHECK_STORAGE.
    void onStorageStatusChanged();
    // Each queues its work on the client queue and returns at once.
    void deleteUserHistory();
    void deleteUserHistory(bool announce);
    void deleteUserMediaFiles();
    void deleteAllUsersHistory();
    void deleteAllUserImages();
    // While signed out: whether no further picture, resp. text alert, may be queued
    // for the contact. Always NO while signed in.
    bool maxOfflineImagesFor(const std::shared_ptr<Contact>& contact);
    bool maxOfflineAlertsFor(const std::shared_ptr<Contact>& contact);
    int32_t getUndeliveredMessageCount(const std::shared_ptr<Contact>& contact);
    // The store's callbacks: work is moved to the client queue and dropped there when
    // the store is no longer the current one.
    void onHistoryLoadingStarting(History& history) override;
    void onHistoryLoadingCompleted(History& history) override;
    void onHistoryClosed(History& history) override;
    void onHistoryChanged(History& history, const HistoryDelegate::Items& added,
                          const HistoryDelegate::Items& deleted, const HistoryDelegate::Items& changed) override;
    void onHistoryItemsRewritten(History& history, const HistoryDelegate::Items& rewritten) override;
    void onHistoryRetry(History& history, const std::shared_ptr<HistoryItem>& item) override;
    void onHistoryPendingItemsLoaded(History& history, const HistoryDelegate::Items& pendingSend) override;
    void onHistoryResend(History& history, const std::shared_ptr<HistoryItem>& item) override;
    std::shared_ptr<Contact> onHistoryFindContact(const std::shared_ptr<HistoryItem>& item) override;
    // A stored voice message read back for sending again.
    bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>& events,
                                 const std::shared_ptr<HistoryItemAudio>& message) override;
    void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>& events,
                                 const std::shared_ptr<HistoryItemAudio>& message,
                                 std::optional<std::vector<uint8_t>> header, int32_t packetDuration,
                                 std::shared_ptr<AudioPacketQueue> data) override;

    // --- Retries of history entries (voice/TovikClientHistoryRetries.cpp) ---
    // While online with a store: asks the store for the next due retry.
    void doRequestRetryHistoryItem();
    // Sends the entry again by its kind while online; hands it back to the store's
    // retries otherwise.
    void doRetryHistoryItem(const std::shared_ptr<HistoryItem>& item);
    // Reads the sent voice message from the store to send it again.
    void performSendVoice(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItemAudioOut>& audioOut);

    // --- Pending counts (operations/TovikClientPendingCounts.cpp; any thread) ---
    // Lowers the pending counts of the contacts of deleted unread and changed read
    // incoming voice and picture entries, and announces a change.
    void doCheckPendingMessages(const HistoryDelegate::Items& deleted, const HistoryDelegate::Items& changed);

    // --- History switch (voice/TovikClientHistorySwitch.cpp) ---
    // Whether the device keeps message history: the user's "history" switch of the
    // configuration (off when absent), unless the enterprise server set "history",
    // which then decides. Any thread.
    bool isHistoryAvailable() const;
    // Stores the user's switch, saves the configuration and opens or closes the
    // store to match, then runs onComplete (if given). Any thread.
    void enableHistory(bool enable, std::function<void()> onComplete = nullptr);

    // --- Supernode keys (voice/TovikClientSupernodeKeys.cpp) ---
    // The public key of the supernode at the host (an address text when
    // fromNetworkAddress, else a supernode name) from the hub's SupernodeKeyCache:
    // fetched when missing or older than 300 s; nullptr when it cannot be had.
    // Blocks while it fetches. Any thread.
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKey(const std::string& host, bool fromNetworkAddress) override;
    // Fetch a supernode's key from the login server in use, blocking up to the key
    // request's time-out; nullptr on failure. Any thread.
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKeyFromIp(const std::string& address);
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKeyFromName(const std::string& name);

    // --- Starting the transport for a sign-in (hub/TovikClientTransport.cpp) ---
    // Starts the transport engine for the active account with the hub's quality
    // meter, the configuration's "clientListeningPort" (0, any port, when absent),
    // shouldUseTcpOnly(), the connection cookie, the background flag and the IP QoS
    // option. serverEvents is the hub's sink for the engine's events. The sign-in
    // calls it on the command thread; a running engine only logs.
    void startTransport(std::weak_ptr<ServerEventsDelegate> serverEvents);
    // YES with alternate server addresses or in the background; otherwise the
    // TCP-only option of the current network type (Wi-Fi or mobile). Any thread.
    bool shouldUseTcpOnly() const;

    // --- This client's own addresses (hub/TovikClientLocations.cpp; any thread) ---
    // The text form (with prefix and rank) of the reply-to address when one is set,
    // else of the last public location; nullopt, with an error log, when neither is.
    std::optional<std::string> getReplyToAddress() const override;
    void setReplyToAddress(std::shared_ptr<NetworkAddress> address);
    // This client's public addresses as the servers report them, in their order.
    void setPublicClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations);

    // --- Edition customization (hub/TovikClientCustomization.cpp) ---
    // The edition customization in force for the active account: the consumer one
    // when no account with a user name is active. Made once, under a lock, by the
    // first caller; an enterprise customization downloads its servers configuration
    // then, and that never runs on the main thread (a main-thread caller waits
    // for it on a global queue). Later callers get the same object. Any thread.
    static std::shared_ptr<Customization> getCustomization();
    // Makes and keeps the customization for the account, whatever was kept: the
    // edition flag and the built-in addresses follow the account's enterprise flag;
    // a consumer account gets the consumer customization, an enterprise one that of
    // its network. Called at each sign-in. Blocks as getCustomization() does.
    static std::shared_ptr<Customization> loadCustomization(const std::shared_ptr<AccountEntry>& account);
    // Drops the customization in force, so that the next getCustomization() makes
    // one for the account active then. Called when the active account changes.
    static void reloadCustomization();

    // --- Pictures (media/TovikClientImages.cpp) ---
    // Returns at once. Downloads the picture at the address into the image cache,
    // keyed by the address, and then sends EVENT_CACHED_IMAGE_AVAILABLE with the
    // conversation; a failed download is silent. Any thread.
    void downloadImageAsync(const std::string& url, std::shared_ptr<Contact> conversation);
    // Returns at once. Downloads the picture at the address into the image cache,
    // keyed by the address, and then calls loaded with it on a global queue; a
    // failed download calls nothing. Any thread.
    void loadImageAsync(const std::string& url, std::function<void(std::shared_ptr<const kit::Image>)> loaded);

    // --- Picture messages (media/TovikClientPictures.cpp) ---
    // Sending: the thumbnail upload, then the notice and the full upload. Runs on the
    // caller's thread; every request runs on its own request thread and completes on
    // a global queue, where the record is found again by its id.
    void sendImageMessage(const std::shared_ptr<ImageMessage>& im);
    void doUploadThumbnail(const std::shared_ptr<ImageMessage>& im);
    void doUploadFullImage(const std::shared_ptr<ImageMessage>& im);
    void imageMessageNotifyContact(const std::shared_ptr<ImageMessage>& im);
    // "authorise" from a user outside the enterprise edition: the user no longer
    // authorizes us and the picture is dropped; YES when it was that error.
    bool checkAuthorizeError(const std::shared_ptr<ImageMessage>& im, const std::string& error);
    // Receiving, on the transport thread.
    void onImageMessageNotifyUser(const std::shared_ptr<TovikConnection>& connection,
                                  const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void onImageMessageNotifyChannel(const std::shared_ptr<TovikConnection>& connection,
                                     const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    void downloadImageMessageThumbnail(const std::string& guid);
    void downloadImageMessage(const std::string& guid);
    // The listed record of the id, else its history entry's; nullptr without either.
    std::shared_ptr<ImageMessage> getActiveImageMessage(const std::string& guid);
    // Receipts, review and removal.
    void onImageMessageReceiptNotify(const std::shared_ptr<TovikConnection>& connection,
                                     const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // A receipt for an own picture from the user named, verified: "received" ends
    // it, "error_resend" sends it again; another user's changes nothing.
    void onImageReceipt(const std::string& sender, const std::string& guid, const std::string& status);
    void imageMessageReceivedNotify(const std::shared_ptr<ImageMessage>& im, const std::string& status);
    void imageMessageReview(const std::string& guid, bool approved);
    void removeImageMessage(const std::shared_ptr<ImageMessage>& im);

    // --- Small operations of other subsystems (hub/TovikClientUtility.cpp; caller's thread) ---
    // Sends EVENT_RECENTS_CHANGED.
    void recentsChanged();
    // The media key the supernode hands out; nullptr when none.
    void setMediaKey(std::shared_ptr<AesKey> key);
    std::shared_ptr<AesKey> getMediaKey() const;
    // The flags back to 223, less ad hoc conversations (4) unless the on-flags
    // have it and less phone verification (128) when the off-flags have it; YES
    // when the value changed.
    bool updateFeatureFlags(int64_t onFlags, int64_t featureOffFlags);
    // Off in the enterprise edition while signed in with the configuration's ad
    // hoc conversations off; else bit 4 of the feature flags.
    bool getAhHocConversationsEnabled() const;
    bool getPhoneVerificationEnabled() const;
    // One log line of a message's progress: error level when error is set.
    void logAudioStatus(const std::string& messageId, const std::string& status, bool retrying, bool error) const;
    void logImageStatus(const std::string& messageId, const std::string& status, bool retrying, bool error) const;
    void logAlertStatus(const std::string& messageId, const std::string& status, bool retrying, bool error) const;
    void logLocationStatus(const std::string& messageId, const std::string& status, bool retrying, bool error) const;
    // The line of the item kind's operation (voice, alert, picture); none for others.
    void logHistoryStatus(int64_t kind, const std::string& stringId, const std::string& status, bool retrying,
                          bool error) const;

    // --- Account operations (signin/TovikClientAccounts.cpp) ---
    // Each queues its command and returns; the worker reports with events.
    void checkUsername(const std::string& name);
    // Does nothing in the enterprise edition.
    void getUserInfo();
    // An empty name sends ErrorEvent 1, else an empty password ErrorEvent 2, on the
    // caller's thread.
    void createAccount(const std::string& name, const std::string& password, const std::string& email,
                       const std::string& phone);
    void changePassword(const std::string& password);
    // Removes the account on the login server; on success the worker deletes its
    // history, pending counts, recents and stored list, and sends EVENT_ACCOUNT_REMOVED.
    void removeAccount();
    // Nothing is queued when both are absent.
    void updateUserInfo(const std::optional<std::string>& email, const std::optional<std::string>& phoneNumber);
    // Queues FIND_USERS with {"emailaddresses": ..., "phonenumbers": ...} (each only
    // when given) and "requestid", a new id that its FindUsersResultEvent carries;
    // answers that id at once.
    int64_t findUsersWithEmailAddresses(const std::optional<std::vector<std::string>>& emailAddresses,
                                        const std::optional<std::vector<std::string>>& phoneNumbers);
    // The workers (command thread).
    void doCheckUsername(const std::string& name);
    void doGetUserInfo();
    void doRemoveAccount();
    void doCreateAccount(const std::string& name, const std::string& password, const std::string& email,
                         const std::string& phone);
    void doChangePassword(const std::string& password);
    void doUpdateUserInfo(const std::optional<std::string>& email, const std::optional<std::string>& phoneNumber);
    void doFindUsers(const nlohmann::json& query, int64_t requestId);

    // --- The account's RSA key pair (hub/TovikClientKeyPair.cpp; any thread) ---
    // The pair, made with the key size in force when there is none.
    std::shared_ptr<RsaKeyPair> getRSAKeyPair();
    // Drops the pair: the next getRSAKeyPair() makes a new one.
    void resetRSAKeyPair();
    // A pair exists and is valid; makes none.
    bool isRSAKeyPairValid() const;

    // --- Profile-server requests (signin/TovikClientProfiles.cpp) ---
    // Queues a fetch of the user's profile data (nothing for an empty name); the
    // answer reaches the profile list later. Any thread.
    void getUserProfileMetaData(const std::string& username);
    // As above for a channel; nothing in the enterprise edition. Any thread.
    void getChannelProfileMetaData(const std::string& channelName);
    // Queues GET_PROFILE_METADATA with both lists (a missing one counts as empty)
    // when there is a network and the active account has a user name; ErrorEvent 32
    // when both are empty. Any thread.
    void getProfileMetaData(const std::optional<std::vector<std::string>>& users,
                            const std::optional<std::vector<std::string>>& channels);
    // GET_PROFILE_METADATA's worker: fetches up to 100 names not requested yet,
    // users first, and marks them requested; names over that bound go back to the
    // needed profiles for the timer. The answer's profiles are stored and sent with
    // EVENT_PROFILELIST_UPATED; a failure makes the names requestable again and
    // sends ErrorEvent 43. Command thread.
    void doGetProfileMetaData(const std::vector<std::string>& users, const std::vector<std::string>& channels);
    // Appends the request to the needed profiles (once per name and type) and
    // starts the profile request timer. Any thread.
    void addProfileNeeded(const std::shared_ptr<ProfileRequest>& request);
    // The needed profiles in order. Any thread.
    std::vector<std::shared_ptr<ProfileRequest>> profilesNeeded() const;
    // The timer's run: asks for the next 50 needed profiles and restarts the timer
    // while more remain.
    void requestNeededProfiles();
    // A one-shot 5 s timer on the command thread's run loop, made only when none runs.
    void startProfileRequestTimer();
    void stopProfileRequestTimer();
    // A received profile, stored in the profile list (a channel's voice greeting is
    // fetched when its intro is still to be played); nullptr for JSON that is no
    // profile. Any thread.
    std::shared_ptr<Profile> addSaveProfile(const nlohmann::json& profile);
    // Sends the own (UserProfile) or a channel's profile with the given items at
    // once; EVENT_PROFILE_UPDATED after the answer is stored and the status queued
    // to go out again, ErrorEvent 34 on a failure, 33 without a named profile.
    // Nothing in the enterprise edition. Any thread.
    void updateProfile(const std::shared_ptr<Profile>& profile, const std::optional<std::vector<uint8_t>>& pictureData,
                       const std::optional<std::vector<uint8_t>>& thumbnailData,
                       const std::optional<std::vector<uint8_t>>& voiceData, bool deletePicture, bool deleteVoice);
    // The metadata an update sends for the profile: the user's or the channel's
    // keys, then those of every profile.
    static nlohmann::json profileMetadata(const Profile& profile);
    // Queues CHANNEL_CHECK_PATH (not in the enterprise edition); its worker answers
    // with EVENT_CHANNEL_PROFILE_SUCCESS, _INVALID or _UNAVAILABLE.
    void checkChannelProfilePath(const std::string& path);
    void doCheckChannelPath(const std::string& path);
    // Queue DELETE_PROFILE_PICTURE / DELETE_PROFILE_VOICE with "name": the channel,
    // or "" for the own profile; a channel without a name sends ErrorEvent 35 / 36.
    // Not in the enterprise edition. Any thread.
    void deleteProfilePicture(const std::string& channelName, bool isChannel);
    void deleteProfileVoice(const std::string& channelName, bool isChannel);
    // Their worker (type 2 picture, 3 voice): EVENT_PROFILEITEM_REMOVED, or
    // ErrorEvent 34. Command thread.
    void doDeleteProfileItem(const std::string& name, int type);

    // --- The problem report (voice/TovikClientProblemReport.cpp) ---
    // SUBMIT_REPORT's worker: posts the text with the device, connection, memory,
    // configuration and log sections, blocking up to the 15 s time-out, and sends
    // EVENT_REPORT_SENT for the answer "1" alone, else error 13. Command thread.
    void doSubmitReport(const std::optional<std::string>& reportText);
    // The report's text; configForLog is the configuration taken before it.
    std::string problemReportText(const std::optional<std::string>& reportText, const std::string& configForLog) const;
    // The POST of the text to the edition's report page.
    kit::HttpRequest problemReportRequest(const std::string& report) const;

    // --- Invitations, votes and problem reports (signin/TovikClientInvitations.cpp) ---
    // Queue CHANNEL_INVITATION, CHANNEL_VOTE and SUBMIT_REPORT; empty arguments
    // queue nothing (a vote logs them), a missing report text is sent empty. Any thread.
    void inviteUsersToChannel(const std::string& channelName, const std::optional<std::vector<std::string>>& users);
    void channelVote(const std::string& channelName, const std::string& vid, const std::string& action);
    void submitReport(const std::optional<std::string>& reportText);
    // The web requests below block the calling thread up to the 15 s time-out and
    // report failures only in the log.
    // Posts a short problem report with the device report and the error; the
    // service's "1" sends EVENT_REPORT_SENT.
    void submitMiniReport(const std::optional<std::string>& reportText, const std::optional<std::string>& error);
    // The code of a new invitation of the recipients (e-mail addresses or phone
    // numbers) into the channels, or the empty text.
    std::string generateInvitation(const std::vector<std::string>& recipients,
                                   const std::vector<std::shared_ptr<ChannelInvitation>>& channels);
    // The invitation site's JSON answer for the code, or nothing when it is no JSON.
    std::optional<nlohmann::json> getInvitationsByCode(const std::string& code);
    // The users (one per inviter) and channels that invited the address or phone;
    // nothing when both are empty or the answer is a page, empty for any other
    // answer that is no list.
    std::optional<std::vector<std::shared_ptr<Contact>>> getInvitationsByEmail(const std::string& email,
                                                                             const std::string& phone);
    // The names of the channels the shared hashes stand for, in the answer's order.
    std::vector<std::string> getChannelsFromHash(const std::vector<std::string>& hashes);

    // --- Message sharing and small requests (signin/TovikClientSharing.cpp) ---
    // Queues SHARE_MESSAGES; without items SharedMessagesEvent kind 1 at once.
    void shareMessages(const std::vector<std::shared_ptr<HistoryItem>>& items, const std::string& title,
                       const std::string& description);
    // SHARE_MESSAGES's worker: posts the signed description of the voice messages,
    // then their audio under the id the service gave. Ends in exactly one
    // SharedMessagesEvent: kind 0 with the link, 1 before the upload, 2 for it.
    // Command thread; blocks up to 15 s per request.
    void doShareMessages(const std::vector<std::shared_ptr<HistoryItem>>& items, const std::string& title,
                         const std::string& description);
    void shareMessageData(const std::vector<uint8_t>& data, const std::string& messageId);
    // A share through a social network ended: SharedMessagesEvent of that kind.
    void facebookComplete(int kind);
    // Queues CHECK_USER (nothing for an empty name); the worker sends "check_user"
    // through the pipe while signed in, for no name and not for the echo user.
    void checkUser(const std::string& username);
    void doCheckUser(const std::string& username);
    // Queues CLEAR_HISTORY; the worker detaches the history and clears it.
    void clearHistory();
    void doClearHistory();
    // Queue GET_BLUETOOTHLE_PERIPHERAL_LIST and GET_OFFLINE_MESSAGES.
    void getKnownPeripheralListFromServer();
    void getOfflineMessages();
    // The active account has a user name and a password.
    bool isUserConfigured() const;
    // Another account became the active one while offline (the left menu's account
    // switch, the sign-in screen closed without signing in): its recents are loaded,
    // signed out its history is opened (waiting for it), and EVENT_ONLINE_STATUS_CHANGED
    // tells the screens. Caller's thread (the main thread).
    void wentOffline();

    // --- Phone verification (signin/TovikClientPhoneVerification.cpp) ---
    // Sends the verification's code to the supernode: EVENT_PHONE_NUMBER_VERIFIED
    // with the answer on success, and then a channel that requires it to join and
    // is offline is connected. The callback runs after either outcome, on a
    // global queue. Any thread.
    void verifyPhoneNumberOnServer(const std::string& code, const std::shared_ptr<Channel>& channel,
                                   std::function<void()> callback);

    // --- Channel voice greetings (signin/TovikClientGreetings.cpp) ---
    // Hands the download to the transport thread's run loop; without one it is
    // dropped with a log line. Any thread.
    void scheduleVoiceDownload(const std::shared_ptr<DownLoadEntry>& entry);
    // A channel was added: its voice intro is recorded, and a greeting its cached
    // profile names is downloaded unless the intro holds one. Any thread.
    void checkVoiceIntroState(const std::string& channelName);
    // The download queue, one download at a time in arrival order; an entry equal
    // to a queued one (channel and URL ignoring case) joins it. Each ends in
    // EVENT_VOICE_INTRO_READY with the greeting stored in the channel's voice
    // intro, or in EVENT_VOICE_INTRO_FAILED (no answer, an error status of 400 or
    // more, or the transport's run loop ended). Transport thread.
    void doDownloadVoiceData(const std::shared_ptr<DownLoadEntry>& entry);
    void downloadNextVoiceFile();
    // Opens the entry's connection; NO, and the entry dropped, when it cannot be opened.
    bool downloadVoiceGetData(const std::shared_ptr<DownLoadEntry>& entry);
    bool anyDownloadsInProgress() const;
    std::shared_ptr<DownLoadEntry> getDownloadEntryForConnection(const kit::UrlConnection& connection) const;
    void removeDownloadEntry(const std::shared_ptr<DownLoadEntry>& entry);
    // The queued downloads in order. Any thread.
    std::vector<std::shared_ptr<DownLoadEntry>> voiceDownloads() const;
    void didReceiveResponse(kit::UrlConnection& connection, const kit::HttpResponse& response) override;
    void didReceiveData(kit::UrlConnection& connection, const std::vector<uint8_t>& bytes) override;
    void connectionDidFinishLoading(kit::UrlConnection& connection) override;
    void didFailWithError(kit::UrlConnection& connection, const std::string& error) override;

    // --- Signing in (hub/TovikClientSignIn.cpp) ---
    // Public operations, any thread; each returns at once. The active account with
    // its stored (hashed) password.
    void signIn();
    void softSignIn(bool reconnecting);
    void signIn(const std::shared_ptr<AccountEntry>& account, bool isHashedPassword);
    // Empty user name or password: ErrorEvent 2, nothing queued. Otherwise both are
    // trimmed into the record, the password replaced by its MD5 hex unless hashed
    // already, and SIGN_IN queued with the record and the flag.
    void signIn(const std::shared_ptr<AccountEntry>& account, bool isHashedPassword, bool reconnecting);
    // Queues SIGN_IN_FINAL_PART.
    void signInFinalPart(bool reconnecting);
    // While signed in, neither signing out nor in a relogin: tells the quality meter,
    // saves the recents and queues RE_LOGIN; otherwise only logs an error.
    void reLogin() override;
    // YES when the MD5 hex of the typed text is the active account's stored password.
    bool verifyPassword(const std::string& password) const;
    // An empty address sends ErrorEvent 2 at once; otherwise queues the recovery request.
    void forgotPassword(const std::string& email);
    // The workers (command thread). A run: account switch, network and credential
    // checks, the login-server stage unless simplified, the transport, the supernode
    // stage and the status, whose success queues the final part.
    void doSignIn(const std::shared_ptr<AccountEntry>& account, bool reconnecting);
    void doSignInFinalPart(bool reconnecting);
    // A cancelled run's end: offline, SignOutCompletedEvent (soft).
    void switchToOffline(bool flag);
    // While signed in, asks the supernode for the messages stored while offline.
    void doGetOfflineMessages();
    void getCachedAndNewProfiles();
    void removeLegacyProfileList();
    void getOfflineProfileList(const CommandValue& unused);
    // POSTs the address, form-encoded, to the recovery page: EVENT_PASSWORD_RECOVERY_ACCEPTED
    // for "200", ErrorEvent 67 for "404", 66 for another code, 68 without a JSON answer.
    void doForgotPassword(const std::string& email);
    // A relogin (soft sign-out and sign-in in one command) runs; the last run found
    // no network.
    bool inRelogin() const { return inRelogin_; }
    bool forceDisconnected() const { return forceDisconnected_; }

    // --- What the sign-in asks of messages and connectivity ---
    // The retries of unfinished messages (media/TovikClientMessageRetry.cpp).
    void loadUndeliveredMessages();
    void handleMessageRetry();
    void stopUnFinishedMessageRetryTimer();
    // The picture retry loop: a 5 s repeating timer on the command thread, at most
    // one attempt a tick, back-off 10 x 2^retries s, given up after ten attempts.
    void startUnFinishedMessageRetryTimer();
    bool hasUnFinishedMessageRetryTimer() const;
    // A contact came online: its first failed picture gets a fresh series of tries.
    void checkForImageMessageResend(const std::shared_ptr<Contact>& contact);
    void unFinishedMessageRetry();
    bool retryUnfinishedMessage(const std::shared_ptr<UnFinishedMessage>& message);
    bool retryImageMessage(const std::shared_ptr<ImageMessage>& im);
    void giveUpImageMessage(const std::shared_ptr<ImageMessage>& im);
    // --- Connectivity and the application's state (hub/TovikClientConnectivity.cpp) ---
    // The shell's calls (main thread); onBackground also from the sign-in driver and
    // the background tasks, and it sends "sleep" synchronously on its caller's thread.
    void onNetworkTypeChanged();
    void onRadioConnectivityChanged(const std::string& technology);
    // Loss signs out softly (when signed in) and marks the return for a sign-in;
    // EVENT_NETWORK_CONNECTIVITY_CHANGED after every change.
    void onNetworkConnectivityChanged(bool reachable);
    // After a failed sign-in with this code, the network's return signs in again.
    static bool signsInWhenNetworkReturns(int lastError);
    void willResignActive();
    void onForeground();
    void onBackground();
    // onBackground for a background task, whose block may start only once the
    // application is back in the foreground: then it leaves the hub there.
    void onBackgroundTask();
    void doCheckWake();
    // While signed in: the keep-alive timers restart and the settings go to the supernode.
    void resendSettings();
    int getReconnectTimeRemaining() const { return reconnectCountdown_; }
    // The watch's sleep timer's target (command thread).
    void handleWatchKitSleepRequest();
    // --- Failures, the reconnect countdown and cancelling (hub/TovikClientReconnect.cpp) ---
    // Tears the failed run down, reports it and, for a code retrying can cure, starts
    // the countdown along the back-off. Command thread, or the status request's
    // completion thread.
    void handleSignInError(const SignInError& error);
    void handleSignInError(const LoginServerError& error);
    // The 1 s tick on the command thread's run loop; a start while one runs does nothing.
    void startReconnectTimer();
    void stopReconnectTimer();
    void onReconnectTimer();
    // Signs the active account in again (in the background through a background task).
    void reconnectSignin();
    // A failure with this code is worth another attempt (the back-off's codes).
    static bool retriesSignIn(int code);
    // Ends a countdown, keeping the attempt counter.
    void stopReconnect();
    // Ends a countdown and restarts the back-off; EVENT_RECONNECT_CANCELED after an attempt.
    void cancelReconnect();
    bool isReconnecting() const { return reconnectCountdown_ > 0; }
    int reconnectCountdown() const { return reconnectCountdown_; }
    int reconnectsCounter() const { return reconnectsCounter_; }
    bool hasReconnectTimer() const;
    // Sets the running sign-in's cancel trigger once, with EVENT_SIGN_IN_CANCELLED.
    void cancelSignIn();
    bool isSignInCancelled() const;

    // --- Signing out (hub/TovikClientSignOut.cpp) ---
    // The hard sign-out: queues SIGN_OUT. Any thread.
    void signOut();
    // The soft sign-out (key pair kept, no unsubscribe): queues SIGN_OUT. Any thread.
    void softSignOut(bool reconnecting);
    // The workers (command thread).
    void doSignOut(bool soft, const std::shared_ptr<AccountEntry>& account, bool reconnecting);
    void doKick();
    void doRelogin();
    // As the process ends: cancels the countdown, then ends in turn the command
    // thread, the history (its pump stores what was queued), the engine's queue, the
    // client queue (the block running now finishes, later ones are dropped), the
    // player/recorder thread, the server's thread, the clock's timer thread, the audio
    // queues' callback thread and the worker threads (once their jobs have run out,
    // within a bound), so that none of them runs beside the static destructors.
    // Called from another thread it returns once they have ended.
    void shutDown();

    // --- Channel connections (operations/TovikClientChannels.cpp; any thread) ---
    // Queue CONNECT_CHANNEL {"name", "readOnly"} (read-only NO unless given;
    // nothing, with an error line, for an empty name), resp. DISCONNECT_CHANNEL
    // {"name"}.
    void connectChannel(const std::string& name);
    void connectChannel(const std::string& name, bool readOnly);
    void disconnectChannel(const std::string& name);

    // --- Voice (voice/TovikClientMessageState.cpp; any thread) ---
    // Queues MESSAGE_REPEAT_LAST, whose worker replays the last incoming message.
    void repeatLastIncomingMessage();
    // The workers of MESSAGE_REPEAT_LAST and SOLO_MODE_CHANGE; the latter lets
    // the engine look at its waiting messages again for solo mode with the active
    // contact (none while solo mode is off) and sends EVENT_SOLO_MODE_CHANGE
    // (voice/TovikClientVoiceCommands.cpp). Command thread.
    void doRepeatLastIncomingMessage();
    void doSoloModeChange();

    // --- Text alerts (media/TovikClientAlerts.cpp; any thread) ---
    // Sends a text alert with the text (and no events or location) to the user by name.
    void sendUserAlert(const std::string& username, const std::string& message);
    // Stored first, sent on the client queue, retried by the history; the holder
    // (may be nullptr) hears the outcome on the client queue.
    void sendUserAlert(const std::shared_ptr<Contact>& contact, const std::string& message,
                       const std::shared_ptr<HistoryCallAlertEvents>& events, bool location);
    void sendUserAlert(const std::shared_ptr<Contact>& contact, const std::string& message,
                       const std::shared_ptr<HistoryCallAlertEvents>& events, bool skipRecents, bool location);
    // One send of a user alert (client queue); the history's retries come with the entry.
    void performSendUserAlert(const std::shared_ptr<User>& user, const std::shared_ptr<HistoryItemAlert>& alertItem,
                              const std::string& text, const std::shared_ptr<HistoryCallAlertEvents>& events,
                              double time, const std::string& hid, bool retrying, bool location);
    // Once to the channel's server; stored only when it reached members.
    void sendChannelAlert(const std::shared_ptr<Contact>& channel, const std::string& message, int level,
                          const std::shared_ptr<HistoryCallAlertEvents>& events);
    // A verified "alert" or "channel_alert" (transport thread); answers the success reply.
    std::string processAlert(const nlohmann::json& json, const std::shared_ptr<Contact>& contact, bool fromSupernode,
                             const std::shared_ptr<ChannelUser>& author);
    void processAlertImpl(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                          const std::string& message, const std::string& serverId, const std::string& voteId,
                          int64_t anId, double timestamp, int32_t level, int32_t recipients);

    // --- Location messages (media/TovikClientGeoLocations.cpp; any thread) ---
    void sendLocation(const std::shared_ptr<Contact>& contact, double latitude, double longitude,
                      const std::string& reverseGeocodedLocation, double accuracy,
                      const std::shared_ptr<HistoryLocationEvents>& events);
    // One send (client queue); time in whole seconds.
    void performSendLocation(const std::shared_ptr<User>& user, double latitude, double longitude,
                             const std::string& reverseGeocodedLocation, double accuracy,
                             const std::shared_ptr<HistoryItemLocation>& locationHistoryItem, int64_t time,
                             const std::string& historyId, bool retrying,
                             const std::shared_ptr<HistoryLocationEvents>& events);
    // While signed out: whether the user's pending locations reached the offline limit.
    bool maxOfflineLocationsFor(const std::shared_ptr<Contact>& contact);
    // A verified "send_location" (transport thread): the reply, {"error":"invalid"}
    // for any sender but a user.
    // An incoming receipt for one of the own entries, answered with the text this
    // returns; only the entry's recipient changes it (voice/TovikClientReceipts.cpp).
    std::string processReceipt(const nlohmann::json& json, const std::shared_ptr<Contact>& contact);
    std::string processSendLocation(const nlohmann::json& json, const std::shared_ptr<Contact>& contact,
                                    const std::shared_ptr<ChannelUser>& author, bool fromSupernode);
    void processSendLocationImpl(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                                 double latitude, double longitude, const std::string& reverseGeocodedLocation,
                                 double accuracy, const std::string& serverId, int64_t anId, int64_t ts);
    // What the completion of a user alert or location needs; the entry may be
    // nullptr. findAgain: the user must still be in the contact list.
    struct UserMessageOutcome {
        std::shared_ptr<NetworkDialogue> request;
        std::shared_ptr<User> user;
        std::shared_ptr<HistoryItem> item;
        std::shared_ptr<History> store;
        std::string id;
        bool retrying = false;
        int32_t kind = 0;
        bool (*supportsFeature)(Contact&) = nullptr;
        void (*disableInbox)(Contact&) = nullptr;
        bool (*inboxFull)(Contact&) = nullptr;
        bool findAgain = true;
    };
    // The completion (client queue): the entry's status, its resend or retry list,
    // a lost authorization and the user check; answers the result to report.
    bool completeUserMessage(const UserMessageOutcome& outcome);
    // The delivery receipt of an incoming alert or location: sent at once while
    // online, else left to the history's renotify (nothing without an entry).
    void notifyReceived(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& entry,
                        int32_t kind, const std::string& serverId, const std::string& historyId);

    // --- Channel alert levels (media/TovikClientChannelAlerts.cpp; any thread) ---
    // The success block runs on a global queue once the supernode's level is stored.
    void getChannelAlerts(const std::string& channelName, std::function<void()> successBlock);
    void setChannelAlerts(const std::string& channelName, int level, std::function<void()> successBlock,
                          std::function<void()> failureBlock);
    void doGetChannelAlerts(const std::string& channelName, std::function<void()> successBlock);
    void doSetChannelAlerts(const std::string& channelName, int level, std::function<void()> successBlock,
                            std::function<void()> failureBlock);

    // --- The watch's server sleep and wake (hub/TovikClientWatchKit.cpp; any thread) ---
    // In the background and signed in: records one sleep request when none is
    // pending, and 10 s later, unless a wake dropped it, queues SLEEP.
    void watchKitSleep();
    // In the background and signed in: drops a pending sleep request and queues WAKE.
    void watchKitWake();
    bool watchKitSleepPending() const { return watchKitSleepPending_; }
    // SLEEP's and WAKE's workers (operations/TovikClientWakeSleep.cpp; command
    // thread), while signed in and not signing out. Sleep sends "sleep" without
    // waiting and tells the watch; wake sends "wake" and waits, up to three times
    // with 1 s between, and signs in anew after the third failure.
    void doSleep();
    void doWake();

    // --- Joining the network: the supernode stage's view of the hub ---
    // The hub's supernode stage (as supernodes()).
    std::shared_ptr<Supernodes> getSupernodes() const { return supernodes(); }
    // This client's public locations in order, as a new queue (hub/TovikClientLocations.cpp).
    std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> getPublicLocations() const;
    // The first public location of the relay's rank (30), or nullptr.
    std::shared_ptr<NetworkAddress> getRelayAddress() const;
    // Replaces the public locations and makes the reply-to address the relay
    // location, else the last location; none for an empty list.
    void setPublicLocations(std::vector<std::shared_ptr<NetworkAddress>> locations);
    // Keep-alive intervals in seconds for the current network type.
    int64_t snkaInterval() const;
    int64_t rlkaInterval() const;
    bool isNetworkTypeWiFi() override;

    // --- The transport's events and the fast reconnect (hub/TovikClientTransport.cpp) ---
    // The transport lost its pipe or the supernode stayed silent: resumes the
    // signed-in state at the current supernode without signing in again, and
    // re-logs in when that fails. Transport thread, or a failed status's completion.
    void onReconnectRequired() override;
    void onRelayUnavailable() override;
    // Forces TCP-only on both network types and re-logs in.
    void onReloginRequired() override;
    void onStartError() override;
    // Queues REGET_CONTACTS.
    void onServerContactListChanged() override;
    // Hands the engine's exception to the application's crash reporting.
    void onException(const std::exception& exception, const std::string& text) override;
    // A fast reconnect is under way.
    bool isFastReconnect() const { return fastReconnectStartTime_ != 0; }
    // "ConnectionStatus: <flags> <transport state>", for log lines.
    std::string connectionStatus() const;
    // The device's own locations as the last sign-in or fast reconnect found them.
    std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> getPrivateClientLocations() const;
    void setPrivateClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations);

    // --- Timers, gains and the status worker (hub/TovikClientTimers.cpp) ---
    // A one-shot 5 s timer on the command thread's run loop, made only when none
    // runs; it clears the picture support of every offline user. Any thread.
    void startContactDataTimer();
    void stopContactDataTimer();
    void contactDataTimeout();
    // The configured gains, clamped to -40 ... 40 (playback) and -20 ... 20 (recording).
    int getPlaybackAmplifierGain() const;
    int getRecordAmplifierGain() const;
    // The user's own stored playback gain, clamped likewise; the configured one
    // when the user has none.
    int getPlaybackAmplifierGain(const std::string& user) const;
    void setPlaybackAmplifierGain(int gain, const std::string& user);
    // The configured "jitterBufferSize" (800 ms without one) clamped to 1 ... 10000
    // ms, in seconds; and the threshold of the jitter statistics.
    double getDefaultJitterBufferSize() const;
    double getJitterThreshold() const;
    // Solo mode is in force only while a contact is active.
    bool isSolo() const;
    // How many voice messages a contact may keep for the user offline; never negative.
    int getOfflineVoiceMessageCount() const;
    // UPDATE_STATUS's worker: while signed in, tells the voice engine the busy
    // state (not busy: playback allowed again outside a phone call, solo mode
    // applied), sends the user's status through the pipe; a refusal while still signed in sets forceUpdateStatus() and asks
    // for the fast reconnect. Command thread.
    void doUpdateStatus();
    // REGET_CONTACTS's worker: asks the login server for the contact list again.
    // Command thread.
    void doRegetContacts();
    bool forceUpdateStatus() const { return forceUpdateStatus_; }

    // --- Requests the screens and the remote control make (hub/TovikClientVisualRequests.cpp) ---
    // Each sends a VisualEvent of its kind for the screens to act on. Any thread.
    // The channel is the event's object when it is listed, its name the text.
    void showChannel(const std::string& name);
    void showUser(const std::shared_ptr<User>& user);
    // The report's text is both the event's object and its text.
    void showReport(const std::string& text);
    void newAddressBookContacts(const std::any& matches);
    void remindToUpdateProfile();
    // The notification kind as the object, the contact's name, the text; the
    // event carries the contact.
    void statusBarNotificationEvent(int kind, const std::shared_ptr<Contact>& contact, const std::string& text);
    void remoteControlNext();
    void remoteControlPrevious();
    // The photo-library permission toast.
    void noPhotoAccess();
    // The sender of the picture-message push the application was opened from; an
    // offline picture from that sender counts as announced by the push.
    void setPushNotificationUsername(const std::string& user);
    std::string pushNotificationUsername() const;
    // Signs a fixed text with the hub's private key and verifies it with a key read
    // back from the public half's text; logs whether that passed and returns it.
    static bool debugShowKeys();

    // --- Login-server results (hub/TovikClientLoginResults.cpp) ---
    // An event of the connector: a contact list (the logon's result, or a
    // re-fetched list or conversations) is taken into the model; every other
    // event goes on to the bus unchanged. On the connector operation's thread.
    void onLoginServerEvent(const std::shared_ptr<const Event>& event);
    // The nearest supernodes go to the stage; the conversations, the settings,
    // the direct-communication permission ("manager", allowed when absent) and the
    // contacts are loaded; a re-fetch subscribes again (contact by contact when
    // the supernode can) and keeps the active channel in its other form; the
    // contact-data timer restarts and the list is announced.
    void onContactListReceived(const ContactListEvent& event);
    // The contact list has been synchronized with the login server's.
    bool contactsSynchronized() const { return contactsSynchronized_; }
    // --- Server-pushed settings and transport options (hub/TovikClientSettings.cpp) ---
    // A dictionary is kept in the active account and the configuration, announced
    // (EVENT_SAVE_SETTINGS) and applied: TCP-only switched on per network type (with
    // "disable_udp" while signed in), tunnels, locations and IP QoS; anything else
    // (nil) clears both. Command thread, or the fast reconnect's completion.
    void setServerSettings(const nlohmann::json& settings);
    // The advanced settings' changes: each queues its worker on the client queue.
    void updateTls();
    void updateTcp();
    void updateSnKa();
    void doUpdateTls();
    void doUpdateTcp();
    void doUpdateSnKa();
    // EVENT_QUALITY_OF_SERVICE, on the thread that changed the level.
    void onQosUpdate() override;
    // The hub becomes its quality meter's delegate (the accessor calls it once).
    void adoptQualityOfService();
    bool directCommunicationPermission() const { return directCommunicationPermission_; }
    void setDirectCommunicationPermission(bool allowed) { directCommunicationPermission_ = allowed; }
    // Stores the account's conversations under its ".conversations" entry.
    void saveConversationsData();

    TovikClient(const TovikClient&) = delete;
    TovikClient& operator=(const TovikClient&) = delete;

private:
    static const std::vector<int>& kReconnectIntervals;

    // A changed one-line custom status text stored, saved and sent (hub/TovikClientStatus.cpp).
    void storeCustomStatusText(const std::string& oneLine);
    // The text made the current custom status and the configuration's, saved;
    // whether it changed.
    bool takeCustomStatusText(const std::string& text);

    // A single receipt's outcome on the client queue, while store is the hub's
    // (voice/TovikClientReceiptSending.cpp).
    void completeSingleReceipt(bool success, const std::shared_ptr<HistoryItem>& item,
                               const std::shared_ptr<Contact>& contact, int32_t kind, const std::string& logId,
                               bool retrying, const std::shared_ptr<History>& store);
    // The recipient refused an own outgoing entry of that kind: the history sends
    // it again, or it failed; a delivered one stays so (voice/TovikClientReceipts.cpp).
    void refusedByRecipient(History& store, const std::shared_ptr<HistoryItem>& item, int64_t kind, bool sendAgain);
    static const std::vector<std::string>& kReportChannelType;
    static const std::vector<std::string>& kReportUserType;

    // The user report's and the picture report's POST and its outcome's log lines
    // and event (operations/TovikClientReports.cpp).
    void sendUserReport(const nlohmann::json& body, const char* worker, const std::string& reported);
    // The trending fetch's languages: the user's profile languages or the hub's,
    // each escaped, joined by "," (operations/TovikClientChannelSearch.cpp).
    std::string trendingLanguages() const;
    // The service alert's query, from "/get?lang=" on, each value escaped
    // (operations/TovikClientWebLists.cpp).
    std::string serviceAlertQuery() const;

    // The simplified sign-in's test: the server's key for the user is the client's
    // own, the list is not empty and its time stamp is current (hub/TovikClientSignIn.cpp).
    bool canSkipLoginServer(const std::shared_ptr<AccountEntry>& active);
    // The active outgoing or incoming message goes through a tunnel.
    bool hasTunneledActiveMessage() const;
    // The fast reconnect's completion (global queue) and its steps; each acts only
    // while the reconnect started at startTime is still the one under way
    // (hub/TovikClientTransport.cpp).
    void completeFastReconnect(const NetworkSupernodeReconnect& request, double startTime, bool rolledBack);
    bool ownsFastReconnect(double startTime) const;
    void failFastReconnect(double startTime, const char* line);
    bool resubscribe(const std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>>& locations, double startTime);
    // Sends the status of a run; its acceptance queues the final part.
    void sendStatusForSignIn(const std::shared_ptr<Trigger>& cancel, bool reconnecting);
    // The deletions' common checks and queueing.
    void queueProfileItemDeletion(const std::string& channelName, bool isChannel, int commandId, int errorWithoutName);

    // The command thread's body, its set-up and one dispatch.
    void pump();
    void initPump();
    void processCommand();
    void postProcessCommand(kit::Thread& thread);
    // Invalidates and drops the pending deferred contact-request announcement.
    void stopContactNotificationTimer();
    void queue(int commandId, CommandValue data);
    // Queues {"channel", "user"} when both are given, else logs the refusal.
    bool queueForPair(int commandId, const std::string& channel, const std::string& user, const std::string& refusal);
    void getChannelUserList(int commandId, const std::string& channel, int64_t offset, int64_t limit, bool exact,
                            const std::optional<std::string>& filter);
    // Queues the edit command as SAVE_ROOT_LIST.
    void queueEdit(nlohmann::json edit);
    // Stores the list locally and posts a non-urgent list notice.
    void saveLocallyAndNotify();
    // Raises the list's time stamp, stores it locally and posts a notice.
    void applyTimeStamp(int64_t timeStamp);
    void rollbackBuddyListEdit(const std::string& item, const std::string& name);
    void confirmBlockEdit(const nlohmann::json& json, const char* missingName);
    // The branches of a status update (operations/TovikClientStatusFrame.cpp).
    void onOwnStatusMessage(const StatusUpdate& update, const std::shared_ptr<ProtocolParser>& parser);
    void onStatusUpdateOf(const StatusUpdate& update, const nlohmann::json& json, const std::string& subject,
                          const std::shared_ptr<Contact>& contact);
    // A listed user's presence (operations/TovikClientUserPresence.cpp).
    void onUserStatusUpdate(const StatusUpdate& update, const nlohmann::json& json, const std::shared_ptr<User>& user);
    // Unless the list is in step with the server, saves it on the road in use.
    void saveContactListWhenOutOfStep();
    // A channel's or conversation's state (operations/TovikClientChannelPresence.cpp).
    void onChannelStatusUpdate(StatusUpdate update, const nlohmann::json& json, const std::string& name,
                               const std::shared_ptr<Contact>& contact);
    // The enterprise edition's resubscription of a channel that must stay
    // connected, 5 s after an unexpected disconnect, on the client queue.
    void scheduleChannelReconnect(const std::string& name);
    // The online-user patch and its hash: YES when users were added or removed
    // (operations/TovikClientChannelUserList.cpp).
    static bool applyOnlineUserChanges(Channel& channel, const nlohmann::json& json);
    // The conversation's name, participants and picture; NO when the user has
    // left it, which ends the update.
    bool applyConversationDetails(const std::shared_ptr<Conversation>& conversation, const nlohmann::json& json);
    // A user outside the list: an invite code of ours or a contact request
    // (operations/TovikClientReplacedSignIn.cpp).
    void onContactRequest(const nlohmann::json& json, const std::string& username);
    // Command thread: the login server's key for the account decides whether
    // another sign-in replaced this one.
    void checkReplacedSignIn(const std::shared_ptr<ProtocolParser>& parser, const std::string& username);
    // The listed channel a pushed "vote" or "block_update" is about: "channel"
    // when the current supernode signed it (verified YES), else the sender itself,
    // whose signature is still to be checked (operations/TovikClientIncomingVotes.cpp).
    std::shared_ptr<Channel> pushedChannelOf(ProtocolParser& parser, const nlohmann::json& json, bool& verified);
    // Holds a vote command of a channel whose key is not known yet.
    void holdForChannelKey(const std::shared_ptr<Channel>& channel, const std::shared_ptr<TovikConnection>& connection,
                           const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
    // Sets processingContactList() unless it is set or the edition is the
    // enterprise one; YES when this caller may queue a save.
    bool claimContactListSave();
    // The delayed notices: weak one-shots on the client queue, each made only
    // when none of its kind is pending.
    void startContactListChangedTimer();
    void stopContactListChangedTimer();
    void onContactListChangedNotifyTimer();
    void startContactChangedTimer();
    void stopContactChangedTimer();
    void onContactChangedTimer();
    // Runs the block on the client queue after the delay, while the hub lives.
    uint64_t scheduleOnClientQueue(double seconds, void (TovikClient::*step)());

    const std::string did_;
    mutable std::mutex stateMutex_;
    // Nothing else holds the bus: every event passes through sendEvent.
    const std::shared_ptr<EventManager> eventManager_ = std::make_shared<EventManager>();
    LockedField<std::shared_ptr<const ErrorEvent>> lastErrorEvent_{ErrorEvent::initWithError(CLIENT_ERROR_NONE)};
    const std::shared_ptr<GeoLocationUpdateListener> geoLocationUpdateListener_;
    std::string username_;
    std::shared_ptr<History> history_;
    // The hub's lock around opening and replacing the store (before the store's own
    // lock and its running lock).
    std::recursive_mutex historyMutex_;
    // Shared with the installed contact-signer lookup, which may outlive the hub.
    const std::shared_ptr<HubContactList> contactList_;
    std::shared_ptr<HubSignerLookup> signerLookup_;
    // Installed as the packets' key-pair source while the hub lives.
    const std::shared_ptr<AccountKeyPair> keyPair_ = std::make_shared<AccountKeyPair>();
    LockedField<std::shared_ptr<AesKey>> serverRecordKey_;
    std::atomic<bool> signedIn_{false};
    std::atomic<bool> signingIn_{false};
    std::atomic<bool> signingOut_{false};
    std::atomic<bool> working_{false};
    std::atomic<bool> inBackground_{false};
    std::atomic<int> onlineStatus_{1};
    std::string statusText_;  // under stateMutex_
    std::shared_ptr<Contact> activeContact_;  // under stateMutex_
    std::shared_ptr<BlueToothLE> blueToothHelper_;  // under stateMutex_
    mutable std::mutex blueToothDevicesMutex_;
    std::vector<std::shared_ptr<BlePeripheralDetails>> arrayBlueToothLeDevices_;  // under blueToothDevicesMutex_
    bool blueToothLeHasConnectedAtStartup_ = false;  // main thread
    std::atomic<bool> solo_{false};
    mutable std::mutex pushNotificationUserMutex_;
    std::string pushNotificationUser_;
    std::atomic<bool> autoReconnect_{true};
    std::atomic<bool> networkConnectionPresent_{false};
    std::atomic<int> radioConnectionRank_{0};
    std::atomic<bool> tcpOnlyMobile_{false};
    std::atomic<bool> tcpOnlyWiFi_{false};
    // The start of the fast reconnect under way (seconds since 2001-01-01), 0 when
    // none: each reconnect owns the value it wrote and acts only while it is there.
    std::atomic<double> fastReconnectStartTime_{0};
    std::atomic<double> lastContactChangedTime_{0};
    std::atomic<double> lastContactNotificationUpdateTime_{0};
    std::atomic<double> lastStatusUpdateTime_{0};

    std::string network_;
    std::string connectionCookie_;
    std::shared_ptr<QualityOfService> qos_;
    std::atomic<bool> useTLS_{false};
    std::atomic<bool> processingKick_{false};
    // A key fetch for a packet under the account's own name is under way; others
    // wait for its outcome instead of asking the login server again.
    std::atomic<bool> ownKeyFetchPending_{false};
    // Sign-in state beside the flags above.
    std::atomic<bool> inRelogin_{false};
    std::atomic<bool> forceDisconnected_{false};
    std::atomic<bool> localAlertsSubscribed_{false};
    // When the last run started (monotonic seconds), for its "perf" tracker event.
    std::atomic<double> signInStartTime_{0};
    LockedField<std::shared_ptr<Trigger>> triggerCancelSignIn_;
    // The connectivity test of a run, of a failure and of a sign-out; the failure
    // handling may run inside a run's hold.
    mutable std::recursive_mutex networkStateSync_;
    // The reconnect countdown: the timer under reconnectMutex_.
    std::atomic<int> reconnectsCounter_{0};
    std::atomic<int> reconnectCountdown_{0};
    mutable std::mutex reconnectMutex_;
    std::shared_ptr<kit::RunLoopTimer> reconnectTimer_;
    std::atomic<int64_t> featureFlags_{0};
    std::atomic<int> connectionRank_{80};
    std::atomic<int64_t> contactListChangeNotices_{0};
    const std::shared_ptr<CodecFactory> codecFactory_;
    mutable std::mutex alerterMutex_;
    std::shared_ptr<Alerter> alerter_;  // under alerterMutex_
    const std::shared_ptr<DuplicateManager> duplicateManager_;
    std::shared_ptr<MessageManager> messageManager_;
    std::shared_ptr<CallAlertFilter> recentCallAlertFilter_;
    std::shared_ptr<CallAlertFilter> pushedCallAlertFilter_;
    std::vector<std::shared_ptr<ContactData>> cachedContactData_;
    std::shared_ptr<UnFinishedMessageList> unFinishedMessageList_;
    mutable std::mutex unFinishedMessageRetryTimerMutex_;
    std::shared_ptr<kit::RunLoopTimer> unFinishedMessageRetryTimer_;  // under its mutex
    std::shared_ptr<VoteList> voteList_;
    IncomingCommandTable incomingCommandTable_;
    std::shared_ptr<CachedCommandList> cachedCommandList_;
    const std::shared_ptr<NotificationsManager> notificationsManager_;
    std::atomic<double> signInTime_{0};
    // The transport thread and the command thread both set and clear it.
    std::mutex contactNotificationTimerMutex_;
    std::shared_ptr<kit::RunLoopTimer> contactNotificationTimer_;

    std::once_flag supernodeKeyCacheMade_;
    std::shared_ptr<SupernodeKeyCache> supernodeKeyCache_;

    mutable std::mutex serviceAlertsMutex_;
    std::vector<ServiceAlertEntry> arrayServiceAlerts_;

    // Guards the reply-to address and the public locations.
    mutable std::recursive_mutex locationsSync_;
    std::shared_ptr<NetworkAddress> replyToAddress_;

    std::mutex noticeTimersMutex_;
    uint64_t contactListNotifyTimer_ = 0;     // under noticeTimersMutex_; 0: none pending
    uint64_t contactChangedNotifyTimer_ = 0;  // under noticeTimersMutex_; 0: none pending
    std::mutex setChangedContactsMutex_;
    std::vector<std::shared_ptr<Contact>> setChangedContacts_;
    std::mutex contactDataTimerMutex_;
    std::shared_ptr<kit::RunLoopTimer> contactDataTimer_;
    std::atomic<bool> forceUpdateStatus_{false};
    std::atomic<bool> contactsSynchronized_{false};
    std::atomic<bool> processingContactList_{false};
    mutable std::recursive_mutex syncContactList_;
    std::string lastStatusUpdateCid_;  // under stateMutex_
    std::atomic<bool> profileListDirty_{false};
    std::atomic<bool> directCommunicationPermission_{true};
    std::vector<std::shared_ptr<NetworkAddress>> publicClientLocations_;
    std::vector<std::shared_ptr<NetworkAddress>> privateClientLocations_;  // under locationsSync_

    mutable std::mutex clientQueueMutex_;
    std::shared_ptr<QueueRunner> clientQueue_;
    std::vector<std::function<void()>> waitingForClientQueue_;
    bool clientQueueClosed_ = false;  // by shutDown(); under clientQueueMutex_

    // The command thread and what lives on it. pumpMutex_ orders the start and
    // guards the thread and the objects initPump makes.
    CommandsQueue commandsQueue_;
    CommandDispatchTable commandDispatchTable_;
    mutable std::mutex pumpMutex_;
    std::shared_ptr<kit::Thread> pumpThread_;
    // pumpThread_ once made, read without the lock on every queued command; the
    // thread is never replaced and lives as long as the hub.
    std::atomic<kit::Thread*> startedPumpThread_{nullptr};
    // This hub, weakly, made by start() before the thread and held by the thread's
    // body: a run queued for the thread reaches the hub through a plain pointer to
    // it, which fits in the run's block without an allocation per command.
    std::shared_ptr<const std::weak_ptr<TovikClient>> pumpHub_;
    std::shared_ptr<LoginServerConnector> loginSrvConn_;
    std::shared_ptr<Supernodes> supernodes_;
    std::atomic<bool> running_{false};
    // Set as the hub ends. Shared with the command thread's body, which reads it
    // after the hub is gone when the hub ends on that thread.
    const std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);

    std::shared_ptr<kit::Thread> recorderThread_;
    // A sleep request of the watch waits for its 10 s to pass.
    std::atomic<bool> watchKitSleepPending_{false};
    // Orders the foreground and background transitions.
    std::recursive_mutex inactivityTimer_;
    std::atomic<int64_t> lastFindUsersRequestId_{0};
    // The needed profiles and their timer; re-entrant, as the timer operations
    // take it again within one call.
    mutable std::recursive_mutex profilesNeededLock_;
    std::vector<std::shared_ptr<ProfileRequest>> arrayProfilesNeeded_;
    std::shared_ptr<kit::RunLoopTimer> profileRequestTimer_;
    // The greeting downloads; re-entrant, as queueing starts a download under it.
    mutable std::recursive_mutex voiceDataLock_;
    std::vector<std::shared_ptr<DownLoadEntry>> arrayVoiceData_;
    // Installed for the audio layer while the hub lives.
    std::shared_ptr<HubAudioHost> audioHost_;
    std::atomic<double> lastOutgoingMessageTime_{0};
    LockedField<std::string> lastOutgoingUser_;
    std::atomic<int32_t> offlineVoiceMessageDuration_{0};
    std::atomic<bool> liveMessageOutActive_{false};
};

}  // namespace tovik
