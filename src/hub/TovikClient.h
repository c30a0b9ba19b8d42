#pragma once

#include "contacts/LockedField.h"
#include "hub/events/ErrorEvent.h"
#include "app/ServiceAlertEntry.h"
#include "hub/AccountKeyPair.h"
#include "hub/CachedCommandHost.h"
#include "hub/CommandDispatchTable.h"
#include "hub/IncomingCommandTable.h"
#include "hub/CommandsQueue.h"
#include "hub/events/Event.h"
#include "hub/events/EventManager.h"
#include "kit/dispatch/DispatchQueue.h"
#include "foundation/Queue.h"
#include "transport/ServerEventsDelegate.h"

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
class BlueToothLE;
class CachedCommandList;
class CallAlertFilter;
class CodecFactory;
class ConnectionUdp;
class Contact;
class ContactData;
class ContactList;
class ContactListEvent;
class Customization;
class DuplicateManager;
class GeoLocationUpdateListener;
class History;
class HubAudioHost;
class HubContactList;
class HubSignerLookup;
class RsaKeyPair;
class LoginServerConnector;
class MessageManager;
class NotificationEvent;
class NotificationsManager;
class NetworkAddress;
class QualityOfService;
class RsaKeyPublic;
class ServerEventsDelegate;
class SupernodeKeyCache;
class Trigger;
struct LoginServerError;
struct SignInError;
class UnFinishedMessageList;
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
                    public ServerEventsDelegate {
public:
    static constexpr const char* kClientQueueName = "tovik.client";

    // --- Construction and lifetime (hub/TovikClient.cpp) ---
    // The hub for the device id: every field at its default, the engines and
    // shared lists made, the contact-signer lookup installed and the
    // player/recorder thread started. The command thread starts with the first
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
    // neither run elsewhere nor dropped. Any thread.
    void runOnClientQueue(std::function<void()> block);
    // Makes the client queue (once); the command thread calls it as it starts,
    // before its first command.
    void makeClientQueue();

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
    // Keeps tracking but stops the location reports.
    void suspendGeoTracking();
    // Tracking off, the suspension cleared.
    void stopGeoTracking();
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
    bool background() const;
    // Logs the change and sets the hub's own background flag.
    void setBackground(bool background);
    // In the background and the configuration lets the hub pick the active contact.
    bool shouldAutoselectContact() const;
    // The login server speaks a protocol above 1: contact-list edits go through
    // the supernode.
    bool ssApiSupported() const;
    // Incoming channel invitations; always 0 in the enterprise edition.
    int64_t channelInviteCount() const;
    void setChannelInviteCount(int64_t count) { channelInviteCount_ = count; }
    std::string username() const;
    void setUsername(std::string username);
    // The account's contact list, made on first use; never nullptr.
    std::shared_ptr<ContactList> getContactList() const;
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

    // --- What the requests read of the signed-in period (hub/TovikClientSession.cpp) ---
    // The active account's network name. Any thread.
    std::string network() const;
    void setNetwork(std::string network);
    // Whether the login-server connection uses TLS; NO when there is none.
    bool useTLS() const { return useTLS_; }
    void setUseTLS(bool useTLS) { useTLS_ = useTLS; }
    // The text naming this client's connection to the supernode in the signed-in period.
    std::string connectionCookie() const;
    void setConnectionCookie(std::string cookie);
    // The device id the hub was made with.
    std::string getDeviceId() const;
    // YES while the hub handles a kick of the signed-in user.
    bool isProcessingKick() const { return processingKick_; }
    void setProcessingKick(bool processing) { processingKick_ = processing; }
    // Fetches, on the calling thread, the key the login server holds for the active
    // user: YES when it equals the public half of the client's own pair; NO when they
    // differ or the key cannot be had. Blocks up to the key request's time-out.
    bool validatePublicKey();
    // The connection-quality meter the hub made; nullptr only when one sets it so.
    std::shared_ptr<QualityOfService> getQualityOfService() const;
    void setQualityOfService(std::shared_ptr<QualityOfService> qos);
    // Keep-alive figures in seconds for the current network type (Wi-Fi or not).
    int64_t serverSnKeepAliveTimeout() const;
    int64_t rlkaTimeout() const;
    int64_t snkaTimeout() const;
    // The client's feature flags (ContactFeatureFlags).
    int64_t getFeatureFlags() const { return featureFlags_; }
    void setFeatureFlags(int64_t flags) { featureFlags_ = flags; }
    // The signed-in user's display name: in the enterprise edition the full name the
    // contact list holds for the user, in the consumer edition the full name of the
    // user's own cached profile, when not empty; else the user name. Caller's thread.
    std::string getDisplayName() const;
    // The rank of the client's own connection, reported in its status.
    int connectionRank() const { return connectionRank_; }
    void setConnectionRank(int rank) { connectionRank_ = rank; }
    // The language code the hub reports (the one chosen in the settings).
    std::string language() const;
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
    // Bookkeeping times, seconds since 2001-01-01 UTC: the construction time until
    // the notices they name happen.
    double lastContactChangedTime() const { return lastContactChangedTime_; }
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
                              const std::shared_ptr<ProtocolParser>& parser) override;
    // A body that is no dictionary or has no "command" is logged and dropped; the
    // first row that takes the command goes to its handler, after the supernode
    // signature check where the row asks for it; any other is ignored. Nothing
    // here answers the peer.
    void onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                              const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json);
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

    // --- Bluetooth LE buttons (hub/TovikClientBlueToothLe.cpp; any thread) ---
    // With the "blueToothLe" setting on, makes the button manager once and asks
    // for the list of known buttons.
    void startStopBlueToothLe();
    // The manager, or nullptr until the setting was first on.
    std::shared_ptr<BlueToothLE> getBlueToothLe() const;
    // NO only when a manager exists and reports itself unsupported.
    bool blueToothLeSupported() const;

    // --- Contact and channel operations (operations/TovikClientContacts.cpp) ---
    // A channel subscription has started: posts a non-urgent contact-list-changed
    // notice so that the screens show the channels as connecting (counted in
    // contactListChangeNotices() until the notice is delivered to the screens).
    // Any thread.
    void onChannelSubscribeStarted();
    // The packet is the current supernode's: its user name (another name is
    // refused without a log line) and its signature.
    bool verifySupernodeSignature(ProtocolParser& parser) const;
    int64_t contactListChangeNotices() const { return contactListChangeNotices_; }
    // Applies the account's stored contact data to the contact list: each record
    // is kept in the cached contact data, a user's gives its picture support and
    // feature flags, a channel's its picture support and policy. Nothing happens
    // without an account name or stored text. The flag only words the debug lines
    // (YES: the list came from the store). Any thread.
    void getContactData(bool fromStore);
    std::vector<std::shared_ptr<ContactData>> getCachedContactData() const;

    // --- Voice message progress (voice/TovikClientMessageState.cpp) ---
    // Tells the screens that a voice message started, connected, ended or failed:
    // EVENT_MESSAGE_STATE_CHANGED with the flag as its data. Any thread.
    void onMessageStateChanged(bool state = false);

    // --- History switch (voice/TovikClientHistorySwitch.cpp) ---
    // Whether the device keeps message history: the user's "history" switch of the
    // configuration (off when absent), unless the enterprise server set "history",
    // which then decides. Any thread.
    bool isHistoryAvailable() const;

    // --- Supernode keys (voice/TovikClientSupernodeKeys.cpp) ---
    // The public key of the supernode at the host (an address text when
    // fromNetworkAddress, else a supernode name) from the hub's SupernodeKeyCache:
    // fetched when missing or older than 300 s; nullptr when it cannot be had.
    // Blocks while it fetches. Any thread.
    std::shared_ptr<RsaKeyPublic> getSupernodePublicKey(const std::string& host, bool fromNetworkAddress);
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
    std::optional<std::string> getReplyToAddress() const;
    void setReplyToAddress(std::shared_ptr<NetworkAddress> address);
    // This client's public addresses as the servers report them, in their order.
    void setPublicClientLocations(std::vector<std::shared_ptr<NetworkAddress>> locations);

    // --- Edition customization (config/TovikClientCustomization.cpp) ---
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
    // Queues a fetch of the user's profile data; the answer reaches the profile
    // list later. Any thread.
    void getUserProfileMetaData(const std::string& username);

    // Queues a fetch of the channel's profile data. Any thread.
    void getChannelProfileMetaData(const std::string& channelName);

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
    void reLogin();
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

    // --- What the sign-in asks of the history, messages and connectivity ---
    // Makes the history store follow the active account: opens it (anew for another
    // account), or closes it when history is off or the account has no user name;
    // with wait, returns once the store has loaded. The completion runs on the client
    // queue (history/TovikClientHistory.cpp). Any thread.
    void checkHistory(bool wait, std::function<void()> onComplete);
    void closeHistory();
    // Asks the history for the next due delivery retry (voice/TovikClientHistorySwitch.cpp).
    void doRequestRetryHistoryItem();
    // The retries of unfinished messages (media/TovikClientMessageRetry.cpp).
    void loadUndeliveredMessages();
    void handleMessageRetry();
    void stopUnFinishedMessageRetryTimer();
    // The application went to the background: the transport follows
    // (hub/TovikClientConnectivity.cpp).
    void onBackground();
    // Tells the screens the number of pending messages may have changed.
    void onPendingMessagesCountChanged();
    // Stores the profile list (operations/TovikClientProfileListSave.cpp).
    void doSaveProfileList();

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
    // Cancels the countdown, closes the history and ends the command thread's loop.
    void shutDown();

    // --- Channel connections (operations/TovikClientChannels.cpp; any thread) ---
    // Queue CONNECT_CHANNEL, resp. DISCONNECT_CHANNEL, with {"name": the name}.
    void connectChannel(const std::string& name);
    void disconnectChannel(const std::string& name);

    // --- Voice (voice/TovikClientMessageState.cpp; any thread) ---
    // Queues MESSAGE_REPEAT_LAST, whose worker replays the last incoming message.
    void repeatLastIncomingMessage();

    // --- Text alerts (media/TovikClientUserAlerts.cpp; any thread) ---
    // Sends a text alert with the text (and no events or location) to the user.
    void sendUserAlert(const std::string& username, const std::string& message);

    // --- The watch's server sleep and wake (hub/TovikClientWatchKit.cpp; any thread) ---
    // In the background and signed in: records one sleep request when none is
    // pending, and 10 s later, unless a wake dropped it, queues SLEEP.
    void watchKitSleep();
    // In the background and signed in: drops a pending sleep request and queues WAKE.
    void watchKitWake();
    bool watchKitSleepPending() const { return watchKitSleepPending_; }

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
    // The fast reconnect's entry; so far it only logs "[QC] onReconnectRequired".
    void onReconnectRequired() override;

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
    // UPDATE_STATUS's worker: while signed in, sends the user's status through
    // the pipe; a refusal while still signed in sets forceUpdateStatus() and asks
    // for the fast reconnect. Command thread.
    void doUpdateStatus();
    // REGET_CONTACTS's worker: asks the login server for the contact list again.
    // Command thread.
    void doRegetContacts();
    bool forceUpdateStatus() const { return forceUpdateStatus_; }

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
    // Server-pushed settings are kept in the configuration (nil clears them).
    void setServerSettings(const nlohmann::json& settings);
    bool directCommunicationPermission() const { return directCommunicationPermission_; }
    void setDirectCommunicationPermission(bool allowed) { directCommunicationPermission_ = allowed; }
    // Stores the account's conversations under its ".conversations" entry.
    void saveConversationsData();
    // Announces a changed contact list with EVENT_CONTACT_LIST_CHANGED: at once
    // when immediately, else once for a burst, 3 s after the first request and
    // no sooner than 3 s after the last such notice. Any thread.
    void onContactListChangedNotify(bool immediately);

    TovikClient(const TovikClient&) = delete;
    TovikClient& operator=(const TovikClient&) = delete;

private:
    static const std::vector<int> kReconnectIntervals;
    static const std::vector<std::string> kReportChannelType;
    static const std::vector<std::string> kReportUserType;

    // The simplified sign-in's test: the server's key for the user is the client's
    // own, the list is not empty and its time stamp is current (hub/TovikClientSignIn.cpp).
    bool canSkipLoginServer(const std::shared_ptr<AccountEntry>& active);
    // Sends the status of a run; its acceptance queues the final part.
    void sendStatusForSignIn(const std::shared_ptr<Trigger>& cancel, bool reconnecting);

    // The command thread's body, its set-up and one dispatch.
    void pump();
    void initPump();
    void processCommand();
    void postProcessCommand(kit::Thread& thread);
    // Invalidates and drops the pending deferred contact-request announcement.
    void stopContactNotificationTimer();
    // The delayed list notice: a one-shot on the command thread, made only when
    // none is pending.
    void startContactListChangedTimer();
    void stopContactListChangedTimer();
    void onContactListChangedNotifyTimer();

    const std::string did_;
    mutable std::mutex stateMutex_;
    // Nothing else holds the bus: every event passes through sendEvent.
    const std::shared_ptr<EventManager> eventManager_ = std::make_shared<EventManager>();
    LockedField<std::shared_ptr<const ErrorEvent>> lastErrorEvent_{ErrorEvent::initWithError(CLIENT_ERROR_NONE)};
    const std::shared_ptr<GeoLocationUpdateListener> geoLocationUpdateListener_;
    std::string username_;
    std::shared_ptr<History> history_;
    // Orders the opening and closing of the history store.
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
    std::atomic<int64_t> channelInviteCount_{0};
    std::atomic<int> onlineStatus_{1};
    std::string statusText_;  // under stateMutex_
    std::shared_ptr<Contact> activeContact_;  // under stateMutex_
    std::shared_ptr<BlueToothLE> blueToothHelper_;  // under stateMutex_
    std::atomic<bool> solo_{false};
    std::atomic<bool> autoReconnect_{true};
    std::atomic<bool> networkConnectionPresent_{false};
    std::atomic<int> radioConnectionRank_{0};
    std::atomic<bool> tcpOnlyMobile_{false};
    std::atomic<bool> tcpOnlyWiFi_{false};
    std::atomic<double> fastReconnectStartTime_{0};
    std::atomic<double> lastContactChangedTime_{0};
    std::atomic<double> lastContactNotificationUpdateTime_{0};
    std::atomic<double> lastStatusUpdateTime_{0};

    std::string network_;
    std::string connectionCookie_;
    std::shared_ptr<QualityOfService> qos_;
    std::atomic<bool> useTLS_{false};
    std::atomic<bool> processingKick_{false};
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

    std::mutex contactListNotifyTimerMutex_;
    std::shared_ptr<kit::RunLoopTimer> contactListNotifyTimer_;
    std::mutex contactDataTimerMutex_;
    std::shared_ptr<kit::RunLoopTimer> contactDataTimer_;
    std::atomic<bool> forceUpdateStatus_{false};
    std::atomic<bool> contactsSynchronized_{false};
    std::atomic<bool> directCommunicationPermission_{true};
    std::vector<std::shared_ptr<NetworkAddress>> publicClientLocations_;

    mutable std::mutex clientQueueMutex_;
    std::shared_ptr<kit::DispatchQueue> clientQueue_;
    std::vector<std::function<void()>> waitingForClientQueue_;

    // The command thread and what lives on it. pumpMutex_ orders the start and
    // guards the thread and the objects initPump makes.
    CommandsQueue commandsQueue_;
    CommandDispatchTable commandDispatchTable_;
    mutable std::mutex pumpMutex_;
    std::shared_ptr<kit::Thread> pumpThread_;
    // pumpThread_ once made, read without the lock on every queued command; the
    // thread is never replaced and lives as long as the hub.
    std::atomic<kit::Thread*> startedPumpThread_{nullptr};
    std::shared_ptr<LoginServerConnector> loginSrvConn_;
    std::shared_ptr<Supernodes> supernodes_;
    std::atomic<bool> running_{false};
    // Set as the hub ends. Shared with the command thread's body, which reads it
    // after the hub is gone when the hub ends on that thread.
    const std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);

    std::shared_ptr<kit::Thread> recorderThread_;
    // A sleep request of the watch waits for its 10 s to pass.
    std::atomic<bool> watchKitSleepPending_{false};
    std::atomic<int64_t> lastFindUsersRequestId_{0};
    // Installed for the audio layer while the hub lives.
    std::shared_ptr<HubAudioHost> audioHost_;
};

}  // namespace tovik
