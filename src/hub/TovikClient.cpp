/*
 * Builds the hub, takes it apart again and runs its serial client queue. Construction makes the
 * engines and lists, copies the active account's and the configuration's state into the hub,
 * installs process-wide hooks, fills the two command tables and starts the recorder thread last.
 * Destruction first silences whatever could still call into the hub, then stops its threads and
 * takes back the hooks that refer to it. Blocks for the client queue wait in a list until the
 * command thread makes the queue; one mutex guards the queue, that list and the closed flag, which
 * is never reset.
 */
#include "hub/TovikClient.h"

#include "foundation/TimeHelper.h"

#include "audio/CodecFactory.h"
#include "config/TovikConfig.h"
#include "contacts/ContactData.h"
#include "foundation/Constants.h"
#include "foundation/CryptoImpl.h"
#include "foundation/Version.h"
#include "history/VoteList.h"
#include "hub/ConfigurationSources.h"
#include "hub/HubAudioHost.h"
#include "hub/HubContactList.h"
#include "hub/HubContactModelHost.h"
#include "hub/HubRequestEnvironment.h"
#include "hub/NotificationsManager.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/crash/CrashReporter.h"
#include "kit/log/Log.h"
#include "kit/runloop/Thread.h"
#include "media/CallAlertFilter.h"
#include "media/GeoLocationUpdateListener.h"
#include "media/PixstashPictureCache.h"
#include "requests/CachedCommandList.h"
#include "requests/DuplicateManager.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

namespace {
constexpr int kWiFiConnectionRank = 80;
constexpr int kRecentCallAlertSeconds = 5;
constexpr int kPushedCallAlertSeconds = 86400;
constexpr uint32_t kConnectionCookieBound = 10000;
constexpr int64_t kFeatureFlags = 223;

const char* yesNo(bool value) { return value ? "Yes" : "No"; }
}  // namespace

// Never destroyed: the hub's command thread, which the process does not join, may
// still schedule a reconnect or file a report while the process ends.
const std::vector<int>& TovikClient::kReconnectIntervals = *new const std::vector<int>{5, 10, 20, 30, 30, 60, 60, 300};
const std::vector<std::string>& TovikClient::kReportChannelType =
    *new const std::vector<std::string>{"hate", "sex_userpic", "spam", "sex", "violence", "child_abuse"};
// A report's type is a position in its own list, so the order of the entries matters and the two
// lists are not interchangeable: type 2 is "spam" in both, but type 3 is "sex" for a channel and
// "sex_audio_message" for a user.
const std::vector<std::string>& TovikClient::kReportUserType =
    *new const std::vector<std::string>{"hate", "sex_userpic", "spam", "sex_audio_message", "violence"};

TovikClient::TovikClient() : TovikClient(Tovik::getDID()) {}

TovikClient::TovikClient(std::string did)
    : did_(std::move(did)),
      geoLocationUpdateListener_(std::make_shared<GeoLocationUpdateListener>()),
      contactList_(std::make_shared<HubContactList>()),
      qos_(std::make_shared<QualityOfService>()),
      codecFactory_(std::make_shared<CodecFactory>()),
      duplicateManager_(std::make_shared<DuplicateManager>()),
      notificationsManager_(std::make_shared<NotificationsManager>()) {
    setBackground(false);
    TLOG_INFO("[QC] did: {}", did_);
    // The engine gets a plain reference because no shared_ptr owns the hub yet; shared_from_this()
    // would throw anywhere in this constructor.
    messageManager_ = std::make_shared<MessageManager>(*this);
    voteList_ = std::make_shared<VoteList>();
    unFinishedMessageList_ = std::make_shared<UnFinishedMessageList>();
    cachedCommandList_ = std::make_shared<CachedCommandList>(*this);
    recentCallAlertFilter_ = std::make_shared<CallAlertFilter>(kRecentCallAlertSeconds);
    pushedCallAlertFilter_ = std::make_shared<CallAlertFilter>(kPushedCallAlertSeconds);

    auto& network = NetworkInfoImpl::instance();
    networkConnectionPresent_ = network.isConnected();
    radioConnectionRank_ = Tovik::getApp().radioTechnologyRank();
    // On Wi-Fi the rank is 80 whatever the radio reports; otherwise it is the radio's rank read
    // just above. load() gives both branches the type int.
    connectionRank_ = network.isWiFi() ? kWiFiConnectionRank : radioConnectionRank_.load();

    const auto account = AccountManager::getActiveAccount();
    onlineStatus_ = account->onlineStatus();
    auto* config = TovikConfig::get();
    kit::crash::CrashReporter::setCustomValue("QDID", did_);
    kit::crash::CrashReporter::setCustomValue("Language", language());
    kit::crash::CrashReporter::setCustomValue("Config", config->getConfigForLog().dump());
    kit::crash::CrashReporter::setUserIdentifier(account->usernameAndNetwork());
    statusText_ = config->getCustomStatusText();

    connectionCookie_ = std::to_string(CryptoImpl::instance()->rand(kConnectionCookieBound));
    const double now = kit::Clock::nowSinceReferenceDate();
    lastContactNotificationUpdateTime_ = now;
    lastStatusUpdateTime_ = now;
    // This time comes from the server-corrected clock and counts from 1970, while the two above
    // count from 2001 on the local clock. The epochs lie 978307200 seconds apart, so the values
    // must not be compared with each other.
    lastContactChangedTime_ = TimeHelper::getServerSystemTime();
    getSavedServiceAlerts();
    tcpOnlyMobile_ = config->getTcpOnlyMobile();
    tcpOnlyWiFi_ = config->getTcpOnlyWiFi();
    // 223 is 128+64+16+8+4+2+1, so the bits for ad hoc conversations (4) and phone verification
    // (128) both start set; updateFeatureFlags() may clear them later.
    featureFlags_ = kFeatureFlags;
    Version::setMesh(account->mesh());
    Server::setNetworkOperationTimeout(Constants::networkOperationTimeout());

    signerLookup_ = std::make_shared<HubSignerLookup>(contactList_);
    ContactSignerLookup::install(signerLookup_);
    // These reach only what lives as long as the process: they stay when this hub ends.
    ContactModelHost::install(std::make_shared<HubContactModelHost>());
    PictureCache::install(std::make_shared<PixstashPictureCache>());
    installConfigurationSources();
    RequestEnvironment::install(std::make_shared<HubRequestEnvironment>());
    // Two tables are filled here: one maps the ids of queued internal commands to workers, the
    // other maps the names of commands from the network to handlers. In the incoming table the
    // first row that takes a command wins, so moving a call can change which handler runs if two
    // rows accept the same name. The command thread does not exist yet, so it cannot meet a
    // half-filled table.
    addHubCommandRows(commandDispatchTable_);
    addAccountCommandRows(commandDispatchTable_);
    addIncomingCommandRows(incomingCommandTable_);
    addTimerCommandRows(commandDispatchTable_);
    addSignInCommandRows(commandDispatchTable_);
    addSignOutCommandRows(commandDispatchTable_);
    addListSaveCommandRows(commandDispatchTable_);
    addListEditCommandRows(commandDispatchTable_);
    addSupernodeEditRows(incomingCommandTable_);
    addProfileCommandRows(commandDispatchTable_);
    addChannelVoteCommandRows(commandDispatchTable_);
    addChannelInviteRow(incomingCommandTable_);
    addStatusUpdateRow(incomingCommandTable_);
    addIncomingVoteRows(incomingCommandTable_);
    addBlockUpdateRow(incomingCommandTable_);
    addAlertRows(incomingCommandTable_);
    addReceiptRows(incomingCommandTable_);
    addVoiceMessageRows(incomingCommandTable_);
    addTunnelCommandRows(incomingCommandTable_);
    addPictureRows(incomingCommandTable_);
    addSharingCommandRows(commandDispatchTable_);
    addHistoryCommandRows(commandDispatchTable_);
    addBlueToothLeCommandRows(commandDispatchTable_);
    addKnownPeripheralCommandRows(commandDispatchTable_);
    addChannelConnectCommandRows(commandDispatchTable_);
    addContactCommandRows(commandDispatchTable_);
    addChannelCreateCommandRows(commandDispatchTable_);
    addModerationCommandRows(commandDispatchTable_);
    addServerListCommandRows(commandDispatchTable_);
    addConversationRows(incomingCommandTable_);
    addSleepWakeCommandRows(commandDispatchTable_);
    addReportCommandRows(commandDispatchTable_);
    addChannelSearchCommandRows(commandDispatchTable_);
    addWebListCommandRows(commandDispatchTable_);
    addVoiceCommandRows(commandDispatchTable_);
    addProblemReportCommandRows(commandDispatchTable_);

    TLOG_INFO("[QC] playerRecorder: Started");
    // The thread must exist before the audio host below, which is built on its run loop.
    recorderThread_ = kit::Thread::start("Tovik_Player_Recorder");
    recorderThread_->perform([] { TLOG_INFO("[QC] playerRecorderRunloop: Started"); });
    audioHost_ = std::make_shared<HubAudioHost>(*this, recorderThread_->runLoop());
    AudioHost::install(audioHost_);
}

TovikClient::~TovikClient() {
    // The engine's queued work reads this hub: none of it may run from here on.
    messageManager_->close();
    audioHost_->detach();
    // The hub passes its own object, so the request concerns this host and not whatever the slot
    // may hold by now. The other clearIf calls here follow the same pattern.
    kit::ProcessSlot<AudioHost>::clearIf(audioHost_.get());
    *ended_ = true;
    std::shared_ptr<kit::Thread> pump;
    {
        // The thread is copied under the lock but stopped after it is released, so work still
        // running there can take pumpMutex_. It is null when no command was ever queued, since the
        // first command starts it.
        std::lock_guard lock(pumpMutex_);
        pump = pumpThread_;
    }
    if (pump) pump->stop();
    if (const auto stage = supernodes()) kit::ProcessSlot<CurrentSupernode>::clearIf(stage.get());
    recorderThread_->stop();
    ContactSignerLookup::uninstall(signerLookup_.get());
    kit::ProcessSlot<ClientKeyPairSource>::clearIf(keyPair_.get());
}

std::shared_ptr<kit::RunLoop> TovikClient::getPlayerRecorderRunloop() const { return recorderThread_->runLoop(); }

// Either source is enough: after setBackground(false) this still answers true while the shell
// holds a background start time.
bool TovikClient::background() const { return inBackground_ || Tovik::getApp().backgroundStart().has_value(); }

void TovikClient::setBackground(bool background) {
    TLOG_INFO("[QC] setBackground old:{} new:{}", yesNo(inBackground_), yesNo(background));
    inBackground_ = background;
}

bool TovikClient::shouldAutoselectContact() const {
    return background() && !TovikConfig::get()->getDisableActiveContactAutoselect();
}

bool TovikClient::ssApiSupported() const { return LoginServerConnector::getServerProtocolVersion() > 1; }

// Closing does not reset the queue, so after closeClientQueue() this still returns the closed one,
// not nullptr, if it had been made.
std::shared_ptr<kit::DispatchQueue> TovikClient::getClientQueue() const {
    std::lock_guard lock(clientQueueMutex_);
    return clientQueue_ ? clientQueue_->queue() : nullptr;
}

// The state is judged under the lock: closed drops the block, no queue yet stores it, otherwise it
// is submitted. The local shared_ptr keeps the queue alive for the submission, which happens after
// the lock is released.
void TovikClient::runOnClientQueue(std::function<void()> block) {
    std::shared_ptr<QueueRunner> queue;
    {
        std::lock_guard lock(clientQueueMutex_);
        if (clientQueueClosed_) return;
        if (!clientQueue_) {
            waitingForClientQueue_.push_back(std::move(block));
            return;
        }
        queue = clientQueue_;
    }
    queue->runAsync(std::move(block));
}

void TovikClient::makeClientQueue() {
    std::lock_guard lock(clientQueueMutex_);
    // A second call changes nothing, and a call after closing makes no queue, so blocks cannot
    // start running during shutdown.
    if (clientQueue_ || clientQueueClosed_) return;
    clientQueue_ = std::make_shared<QueueRunner>(std::string(kClientQueueName), QueueRunner::Closable::Yes);
    // Under the lock, so that blocks submitted meanwhile queue behind these.
    for (auto& block : waitingForClientQueue_) clientQueue_->runAsync(std::move(block));
    waitingForClientQueue_.clear();
}

void TovikClient::closeClientQueue() {
    std::shared_ptr<QueueRunner> queue;
    std::vector<std::function<void()>> dropped;  // let go after the lock: they may queue more
    {
        std::lock_guard lock(clientQueueMutex_);
        // The flag is set in the same locked step that empties the waiting list, so no block can
        // slip in between and be left there. A dropped block whose destruction queues another
        // finds the flag set and returns.
        clientQueueClosed_ = true;
        dropped.swap(waitingForClientQueue_);
        queue = clientQueue_;
    }
    // close() waits for the running block, and that block may itself call runOnClientQueue();
    // holding the mutex here would deadlock the two.
    if (queue) queue->close();
}

}  // namespace tovik
