// The hub as the transport engine's event sink: the engine's start, its events and
// the fast reconnect to the current supernode.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/NetworkSupernodeSubscribe.h"
#include "signin/AccountManager.h"
#include "signin/BackgroundWaitForConnectivity.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"
#include "transport/Network.h"
#include "foundation/NetworkAddress.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QAsyncSocket.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "voice/NetworkSupernodeReconnect.h"

namespace tovik {

namespace {

// A reconnect marked as running for longer than this counts as stuck; at exactly 30 seconds it
// still counts as running.
constexpr double kFastReconnectPatienceSeconds = 30;

// Gives 0 when the setting is absent or is not a JSON integer, so a port written as a string also
// counts as not configured.
int clientListeningPort() {
    auto config = TovikConfig::get()->getConfig();
    auto port = config->find("clientListeningPort");
    return port != config->end() && port->is_number_integer() ? port->get<int>() : 0;
}

// For the log only. A null queue gives an empty text, and a null entry after the first still
// leaves its separator: a, null, b comes out as "a, , b".
std::string describe(const Queue<std::shared_ptr<NetworkAddress>>* locations) {
    std::string text;
    if (!locations) return text;
    for (const auto& location : locations->queue()) {
        if (!text.empty()) text += ", ";
        if (location) text += location->toString();
    }
    return text;
}

void installPipe(const std::shared_ptr<QAsyncSocket>& socket) {
    const auto& server = Server::get();
    // The delegate is set before the server takes the pipe over, so the socket already has its
    // receiver when it goes into use.
    socket->setDelegate(server);
    server->setSocketTcpPipe(socket);
}

}  // namespace

// Alternate addresses or background running force TCP whatever the two flags say; otherwise the
// flag of the network in use at this moment decides.
bool TovikClient::shouldUseTcpOnly() const {
    if (Constants::hasAlternateAddresses() || background()) return true;
    return NetworkInfoImpl::instance().isWiFi() ? tcpOnlyWiFi_.load() : tcpOnlyMobile_.load();
}

// Needs an active account, whose name is read without a check. The TCP choice, cookie and
// background state are sampled here, so a later change to them reaches the engine only through
// another start.
void TovikClient::startTransport(std::weak_ptr<ServerEventsDelegate> serverEvents) {
    Server::get()->startWithUsername(AccountManager::getActiveAccount()->username(), std::move(serverEvents),
                                     getQualityOfService(), clientListeningPort(), shouldUseTcpOnly(),
                                     connectionCookie(), background(), TovikConfig::get()->enableIPQoS());
}

std::string TovikClient::connectionStatus() const {
    // signedOut() is only the absence of the others: "No Connection State!" says it.
    std::string flags;
    // The flags are independent, so several can show at once: signed in during a re-login gives
    // "SignedIn InReLogin ".
    if (signedIn_) flags += "SignedIn ";
    if (signingIn_) flags += "SigningIn ";
    if (signingOut_) flags += "SigningOut ";
    if (inRelogin_) flags += "InReLogin ";
    if (flags.empty()) flags = "No Connection State!";
    const auto& server = Server::get();
    const bool running = !server->isStopping() && server->runLoop() != nullptr;
    return fmt::format("ConnectionStatus: {} {}", flags, running ? "SvrRunning" : "SvrDone");
}

void TovikClient::onRelayUnavailable() { TLOG_INFO("[QC] onRelayUnavailable - TovikClient -- do nothing"); }

void TovikClient::onReloginRequired() {
    TLOG_INFO("[QC] onReloginRequired - Forcing TCP only");
    // Both flags are raised before the re-login, and also when it is skipped below, so that the
    // next startTransport asks for TCP only on either kind of network.
    tcpOnlyWiFi_ = true;
    tcpOnlyMobile_ = true;
    if (!signingOut_ && !processingKick_) reLogin();
}

void TovikClient::onStartError() {
    TLOG_INFO("[QC] onStartError Entry");
    signOut();
}

void TovikClient::onServerContactListChanged() {
    TLOG_INFO("[QC] onServerContactListChanged Entry");
    // Queued as a command, so the engine's callback does not wait for the contacts to be fetched.
    queueCommand(std::make_shared<Command>(InternalCommandId::REGET_CONTACTS));
}

void TovikClient::onException(const std::exception& exception, const std::string& text) {
    Tovik::getApp().sendException(exception, text);
}

// fastReconnectStartTime_ is both lock and token here: 0 means that no fast reconnect runs, any
// other value is the start time of the one that owns the connection work. Later steps compare
// their own start time with it to learn whether they have been overtaken.
void TovikClient::onReconnectRequired() {
    TLOG_INFO("[QC] onReconnectRequired");
    const auto active = AccountManager::getActiveAccount();
    if (signingOut_ || !signedIn_) {
        TLOG_INFO("[QC] Don't reconnect during signOut, or not signed in: {}", connectionStatus());
        return;
    }
    if (processingKick_) return;
    const double now = kit::Clock::nowSinceReferenceDate();
    double running = fastReconnectStartTime_;
    if (running != 0) {
        // With a start at 1000, a request at 1020 is dropped as a duplicate, while one at 1031
        // declares the running reconnect overdue.
        if (now - running <= kFastReconnectPatienceSeconds) {
            TLOG_INFO("[QC] Don't do duplicate fast reconnects");
            return;
        }
        TLOG_INFO("[QC] onReconnectRequired - fastReconnect took too long ({}) - relogin",
                  static_cast<int64_t>(now - running));
        // Only one request takes the overdue reconnect over.
        if (!fastReconnectStartTime_.compare_exchange_strong(running, 0)) return;
        reLogin();
    }
    // Leaves before the start time is claimed; otherwise the mark would stay set with no request
    // running to clear it, and later requests would be dropped as duplicates.
    if (active && active->onlineStatus() == 0) return;
    double idle = 0;
    // Two threads may both have read 0 above; the exchange lets one of them through, so the
    // rollback and the request below are not done twice.
    if (!fastReconnectStartTime_.compare_exchange_strong(idle, now)) {
        TLOG_INFO("[QC] Don't do duplicate fast reconnects");
        return;
    }
    if (const auto qos = getQualityOfService()) qos->onReconnect();
    if (background()) std::make_shared<BackgroundWaitForConnectivity>()->run();
    // The result travels to completeFastReconnect, which has to tell the screens about the
    // rollback if it does not fetch the contacts anew.
    const bool rolledBack = getContactList()->rollBackPendingChanges();
    auto request = std::make_shared<NetworkSupernodeReconnect>(shared_from_this());
    // The callback holds the request, whose results it reads, but the hub only weakly: if the hub
    // is gone by then, nothing is completed.
    request->runAsync([weak = weak_from_this(), request, now, rolledBack] {
        if (const auto hub = weak.lock()) hub->completeFastReconnect(*request, now, rolledBack);
    });
}

// Exact comparison of doubles works because the start time is handed along unchanged, never
// recalculated.
bool TovikClient::ownsFastReconnect(double startTime) const { return fastReconnectStartTime_ == startTime; }

void TovikClient::failFastReconnect(double startTime, const char* line) {
    TLOG_WARN("{}", line);
    // The exchange needs a variable it can overwrite with the value found, hence the copy.
    double owned = startTime;
    // A reconnect overtaken by a re-login or a sign-out leaves the newer state alone.
    if (!fastReconnectStartTime_.compare_exchange_strong(owned, 0)) return;
    if (!processingKick_) reLogin();
}

// Runs in the request's callback, in stages: install the pipe, bring contacts and conversations up
// to date, then settle the locations. Ownership is checked again after stages that can take long,
// since a re-login may have taken over meanwhile.
void TovikClient::completeFastReconnect(const NetworkSupernodeReconnect& request, double startTime,
                                        bool rolledBack) {
    const auto socket = request.socketTcp();
    if (!ownsFastReconnect(startTime)) {
        TLOG_INFO("[QC] Fast reconnect overtaken, dropping its connection");
        // This socket was not installed as the server's pipe, so it has to be closed here.
        if (socket) socket->disconnect();
        return;
    }
    if (!request.success() || !socket) return failFastReconnect(startTime, "[QC] Fast reconnect failed, do full relogin");
    TLOG_INFO("[QC]Fast reconnect successful");
    installPipe(socket);

    const auto contacts = getContactList();
    const double clts = request.contactListTimestamp();
    // Any difference, older or newer, causes a fetch; a negative timestamp does not. With 500 on
    // both sides nothing is fetched, and the screens are notified only if changes were rolled
    // back.
    if (clts >= 0 && clts != contacts->getTimeStamp()) {
        doRegetContacts();
    } else if (rolledBack) {
        onContactListChangedNotify(true);
    }

    const int32_t cts = request.conversationsTimestamp();
    // Unlike the contact list's timestamp, 0 is left out here as well.
    if (cts >= 1 && cts != contacts->conversationsTimestamp()) {
        const auto connector = getLoginServerConnector();
        if (!connector || !connector->regetConversationList()) {
            return failFastReconnect(startTime, "[QC] Fast reconnect failed, do full relogin");
        }
    }
    if (!ownsFastReconnect(startTime)) return;

    const auto current = Network::getLocations();
    const auto stored = getPrivateClientLocations();
    TLOG_WARN("[QC] onReconectRequired: locations  current: [{}] -- Old Locations [{}]",
              describe(current.get()), describe(stored.get()));
    if (NetworkAddress::locationsEqual(current.get(), stored.get())) {
        if (const auto qos = getQualityOfService()) qos->onSignedIn();
        TLOG_INFO("[QC] Locations are the same.");
        // With unchanged locations there is no new subscription, so the status is sent only when
        // an update was forced.
        if (forceUpdateStatus_) doUpdateStatus();
    } else if (!resubscribe(current, startTime)) {
        return failFastReconnect(startTime, "[QC] Fast reconnect failed, do full relogin (1)");
    }

    double owned = startTime;
    // resubscribe also returns true when it was overtaken, so this exchange decides whether the
    // reconnect is still ours to finish.
    if (fastReconnectStartTime_.compare_exchange_strong(owned, 0)) Server::get()->backgroundKeepAlive();
}

// False asks the caller for a full re-login. True means either subscribed or overtaken by newer
// work, where nothing more is to be done.
bool TovikClient::resubscribe(const std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>>& locations,
                              double startTime) {
    // Stored before the request runs, and kept even if it fails. A null queue is stored as an
    // empty list.
    setPrivateClientLocations(locations ? locations->queue() : std::vector<std::shared_ptr<NetworkAddress>>{});
    const auto stage = supernodes();
    if (!stage) return false;
    const double started = kit::Clock::now();
    const auto supernode = stage->currentLocation();
    auto subscribe = std::make_shared<NetworkSupernodeSubscribe>(shared_from_this(), supernode, username(), locations);
    subscribe->runSynch();
    const auto socket = subscribe->socketTcp();
    if (!subscribe->success() || !socket) return false;
    // runSynch blocks, and the hub may have moved on in that time; installing this socket then
    // would replace the newer connection's pipe.
    if (!ownsFastReconnect(startTime)) {
        socket->disconnect();
        return true;
    }
    installPipe(socket);
    if (const auto qos = getQualityOfService()) qos->onSignedIn();
    TLOG_INFO("[QC] onReconnectRequired: subscribeNearestSupernode connected to the nearest supernode [{}] at [{}] in "
              "{:f} seconds",
              stage->currentUsername(), supernode ? supernode->toString() : std::string(), kit::Clock::now() - started);
    TLOG_INFO("[QC] Updating locations and status");
    setPublicLocations(subscribe->locations()->queue());
    setMediaKey(subscribe->mediaKey());
    doUpdateStatus();
    return true;
}

}  // namespace tovik
