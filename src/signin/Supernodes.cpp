#include "signin/Supernodes.h"

#include "config/Customization.h"
#include "foundation/Constants.h"
#include "foundation/Signaler.h"
#include "foundation/Trigger.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/Context.h"
#include "requests/NetworkKick.h"
#include "transport/TovikConnection.h"
#include "requests/NetworkLocationGet.h"
#include "requests/NetworkStatusUpdate.h"
#include "requests/NetworkSupernodeSubscribe.h"
#include "wire/TovikProtocol.h"
#include "signin/SignInError.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"

#include <algorithm>

namespace tovik {

namespace {
// Locations ranked this low (local and unrated ones) are never kicked.
constexpr int kHighestUnkickedRank = 10;

const char* tlsNote(bool tls) { return tls ? "using TLS" : ""; }

// Cancels the request and ends what it waits for, so that it ends now: a read
// blocked on its connection, or the wait between passes.
Trigger::Block cancelHook(const std::shared_ptr<NetworkDialogue>& request) {
    return Trigger::makeBlock([weak = std::weak_ptr<NetworkDialogue>(request)] {
        const auto running = weak.lock();
        if (!running) return;
        running->cancel();
        if (const auto contexts = running->contexts())
            for (const auto& context : contexts->queue())
                if (const auto conn = context->conn()) conn->disconnect();
        running->event()->eventNotifyEx();
    });
}

SignInError errorFor(std::string_view text) {
    return {std::string(text), ErrorEvent::mapErrorString(text, 0)};
}
}  // namespace

Supernodes::Supernodes(std::weak_ptr<TovikClient> client, std::shared_ptr<QualityOfService> qos)
    : client_(std::move(client)), signalStop_(std::make_shared<Signaler>()), qos_(std::move(qos)) {}

std::shared_ptr<QualityOfService> Supernodes::qos() const {
    std::lock_guard lock(currentMutex_);
    return qos_;
}

std::string Supernodes::currentUsername() const {
    std::lock_guard lock(currentMutex_);
    return supernodeUsername_;
}

std::shared_ptr<RsaKeyPublic> Supernodes::currentPublicKey() const {
    std::lock_guard lock(currentMutex_);
    return supernodePublicKey_;
}

std::shared_ptr<NetworkAddress> Supernodes::supernodeLocation() const {
    std::lock_guard lock(currentMutex_);
    return supernodeLocation_;
}

std::shared_ptr<NetworkAddress> Supernodes::currentLocation() const {
    auto location = supernodeLocation();
    auto copy = location ? std::make_shared<NetworkAddress>(*location) : std::make_shared<NetworkAddress>();
    copy->setTls(tls_);
    copy->setTlsRealm(TovikClient::getCustomization()->tlsRealm());
    return copy;
}

void Supernodes::setCurrent(std::shared_ptr<NetworkAddress> location, std::string username,
                            std::shared_ptr<RsaKeyPublic> key) {
    std::lock_guard lock(currentMutex_);
    supernodeLocation_ = std::move(location);
    supernodeUsername_ = std::move(username);
    supernodePublicKey_ = std::move(key);
}

void Supernodes::reset() {
    std::lock_guard lock(nearestMutex_);
    tls_ = false;
    defaultUdpPort_ = Constants::supernodeUdpPort();
    setDefaultTcpPorts(Constants::getSupernodeTcpPorts());
    nearestSupernodes_.clear();
}

std::vector<int64_t> Supernodes::defaultTcpPorts() const {
    std::lock_guard lock(currentMutex_);
    return defaultTcpPorts_;
}

void Supernodes::setDefaultTcpPorts(std::vector<int64_t> ports) {
    std::lock_guard lock(currentMutex_);
    defaultTcpPorts_ = std::move(ports);
}

void Supernodes::setNearestSupernodes(const std::shared_ptr<Addresses>& supernodes) {
    std::lock_guard lock(nearestMutex_);
    nearestSupernodes_.clear();
    if (supernodes) nearestSupernodes_ = supernodes->queue();
}

std::shared_ptr<Supernodes::Addresses> Supernodes::getNearestSupernodes() const {
    std::lock_guard lock(nearestMutex_);
    if (nearestSupernodes_.empty()) return nullptr;
    auto copy = std::make_shared<Addresses>();
    for (const auto& address : nearestSupernodes_) copy->add(address);
    return copy;
}

std::shared_ptr<NetworkAddress> Supernodes::getNearest() const {
    std::lock_guard lock(nearestMutex_);
    if (nearestSupernodes_.empty() || !nearestSupernodes_.front()) return nullptr;
    return std::make_shared<NetworkAddress>(*nearestSupernodes_.front());
}

void Supernodes::removeNearest(const std::shared_ptr<NetworkAddress>& address) {
    if (!address) return;
    std::lock_guard lock(nearestMutex_);
    std::erase_if(nearestSupernodes_, [&](const auto& entry) { return entry && *entry == *address; });
}

std::shared_ptr<Supernodes::Addresses> Supernodes::getAllSupernodeAddresses(
    const std::shared_ptr<NetworkAddress>& address) const {
    if (!address || !address->isValidHost()) return nullptr;
    auto list = std::make_shared<Addresses>();
    auto own = std::make_shared<NetworkAddress>(*address, true);
    const auto ports = defaultTcpPorts();
    const bool portSet = own->port() > 0;
    if (portSet && std::find(ports.begin(), ports.end(), own->port()) == ports.end()) {
        list->add(own);
        return list;
    }
    if (portSet) list->add(own);
    for (const int64_t port : ports) {
        auto next = std::make_shared<NetworkAddress>(*own);
        next->setPort(static_cast<int>(port));
        if (!list->contains(next)) list->add(next);
    }
    return list;
}

bool Supernodes::cancelled(const std::shared_ptr<Trigger>& cancel) { return cancel && cancel->getState(); }

bool Supernodes::runCancellable(const std::shared_ptr<NetworkDialogue>& request,
                                const std::shared_ptr<Trigger>& cancel) {
    Trigger::Block hook;
    if (cancel) {
        hook = cancelHook(request);
        cancel->add(hook);
    }
    // A trigger set before the hook was added does not run it: look before the wait.
    if (!cancelled(cancel)) request->runSynch();
    if (cancel) cancel->remove(hook);
    return !cancelled(cancel);
}

std::shared_ptr<Supernodes::Addresses> Supernodes::publicLocations() const {
    const auto hub = client();
    return hub ? hub->getPublicLocations() : std::make_shared<Addresses>();
}

bool Supernodes::signIn(bool kickOthers, const std::string& username, bool useTLS,
                        const std::shared_ptr<Trigger>& cancel, SignInError* returnedError) {
    tls_ = useTLS;
    auto fail = [returnedError](std::string_view text) {
        if (returnedError) *returnedError = errorFor(text);
        return false;
    };
    const auto nearest = getNearest();
    if (!nearest || cancelled(cancel)) return fail(ErrorEvent::msgLoginFindNearestSnError());
    // The kick goes to the nearest supernode through currentLocation().
    setCurrent(nearest, "", nullptr);
    if (kickOthers) kick(username, cancel);
    setCurrent(nullptr, "", nullptr);
    const bool subscribed = subscribe(username, publicLocations(), cancel);
    const auto location = supernodeLocation();
    if (!subscribed || !location || !location->isValidClientAddress()) {
        return fail(ErrorEvent::msgLoginSignInSnError());
    }
    return true;
}

void Supernodes::kick(const std::string& username, const std::shared_ptr<Trigger>& cancel) {
    const auto hub = client();
    const auto newLocations = publicLocations();
    TLOG_INFO("[SN] newLocations: {}", newLocations->size());
    const double findStart = kit::Clock::now();
    auto find = std::make_shared<NetworkLocationGet>(hub, username, currentLocation());
    if (!runCancellable(find, cancel)) return;
    TLOG_INFO("Extracting of old locations took {:f} s", kit::Clock::now() - findStart);

    auto others = std::make_shared<NetworkKick::Addresses>();
    for (const auto& location : find->locations()->queue()) {
        if (location->rank() <= kHighestUnkickedRank || newLocations->contains(location)) continue;
        others->add(location);
    }
    if (others->empty()) return;
    const double kickStart = kit::Clock::now();
    auto kickRequest = std::make_shared<NetworkKick>(hub, username, others, currentLocation());
    if (runCancellable(kickRequest, cancel)) TLOG_INFO("Kicking took {:f} s", kit::Clock::now() - kickStart);
}

bool Supernodes::subscribe(const std::string& username, const std::shared_ptr<Addresses>& locations,
                           const std::shared_ptr<Trigger>& cancel) {
    while (!cancelled(cancel)) {
        const auto nearest = getNearest();
        if (!nearest) return false;
        if (const auto addresses = getAllSupernodeAddresses(nearest)) {
            for (const auto& address : addresses->queue()) {
                if (cancelled(cancel)) return false;
                if (subscribeNearestSupernode(address, username, locations, cancel)) return true;
            }
        }
        if (cancelled(cancel)) return false;
        removeNearest(nearest);
    }
    return false;
}

bool Supernodes::subscribeNearestSupernode(const std::shared_ptr<NetworkAddress>& address,
                                           const std::string& username,
                                           const std::shared_ptr<Addresses>& originalLocations,
                                           const std::shared_ptr<Trigger>& cancel) {
    if (!address || cancelled(cancel)) {
        TLOG_INFO("Supernodes: subscribeNearestSupernode address is NIL");
        return false;
    }
    const double start = kit::Clock::now();
    const bool tls = tls_;
    auto dialled = std::make_shared<NetworkAddress>(*address, tls, TovikClient::getCustomization()->tlsRealm());
    const auto hub = client();
    auto request = std::make_shared<NetworkSupernodeSubscribe>(hub, dialled, username, originalLocations);
    if (!runCancellable(request, cancel)) return false;
    const auto socket = request->socketTcp();
    if (!request->success() || !socket) {
        TLOG_INFO("Supernodes: subscribeNearestSupernode Failed to connect to the nearest supernode at [{}] for {:f} s {}",
                  address->toString(), kit::Clock::now() - start, tlsNote(tls));
        return false;
    }
    const auto& server = Server::get();
    socket->setDelegate(server);
    server->setSocketTcpPipe(socket);
    if (const auto meter = qos()) meter->onSignedIn();
    const std::string supernodeName = request->supernodeUsername();
    setCurrent(address, supernodeName, request->supernodePublicKey());
    supernodeFeatures_ = request->supernodeFeatureFlags();
    if (hub) {
        hub->setPublicLocations(request->locations()->queue());
        hub->setMediaKey(request->mediaKey());
    }
    TLOG_INFO("Supernodes: subscribeNearestSupernode Connected to the nearest supernode [{}] at [{}] for {:f} s {}",
              supernodeName, address->toString(), kit::Clock::now() - start, tlsNote(tls));
    return true;
}

void Supernodes::updateStatus(int status, const std::string& customStatus, const std::shared_ptr<Trigger>& cancel,
                              Block success, Block error) {
    if (!supernodeLocation() || cancelled(cancel)) {
        TLOG_INFO("[SN] SupernodeLocation is nil");
        return;
    }
    auto request = std::make_shared<NetworkStatusUpdate>(client(), status, customStatus);
    Trigger::Block hook;
    if (cancel) {
        hook = cancelHook(request);
        cancel->add(hook);
    }
    request->runAsync([request, cancel, hook, success = std::move(success), error = std::move(error)] {
        if (cancel) cancel->remove(hook);
        if (request->success()) {
            TLOG_INFO("[SN] Update Status SUCCESS");
            if (success) success();
        } else {
            TLOG_INFO("[SN] Update Status FAILED");
            if (error) error();
        }
    });
}

void Supernodes::signOut() {
    const auto location = supernodeLocation();
    if (!location) return;
    const double start = kit::Clock::now();
    auto request = std::make_shared<NetworkSimple>(client(), TovikProtocol::unsubscribe());
    request->runSynch();
    TLOG_INFO("Disconnected from the nearest supernode [{}] for {:f} s", location->toString(),
              kit::Clock::now() - start);
}

}  // namespace tovik
