// Server-pushed settings and the transport options they and the advanced network
// settings change while the client runs.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "history/History.h"
#include "history/HistoryItemKind.h"
#include "hub/events/Event.h"
#include "kit/log/Log.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

bool onWiFiNow() { return NetworkInfoImpl::instance().isWiFi(); }

}  // namespace

void TovikClient::setServerSettings(const nlohmann::json& settings) {
    auto* config = TovikConfig::get();
    const auto active = AccountManager::getActiveAccount();
    if (!settings.is_object()) {
        if (active) active->setServerSettings(nullptr);
        config->setServerSettings(nullptr);
        return;
    }
    TLOG_INFO("[QC] Received configuration from the server {}", settings.dump());
    if (active) active->setServerSettings(std::make_shared<const nlohmann::json>(settings));
    const bool locationsBefore = config->allowSendLocationMessages();
    config->setServerSettings(settings);
    sendEvent(std::make_shared<Event>(EVENT_SAVE_SETTINGS));

    // Server settings only ever switch TCP-only on; off is the user's choice.
    const bool wifi = onWiFiNow();
    bool modeChanged = false;
    if (config->getTcpOnlyMobile() && !tcpOnlyMobile_.exchange(true)) modeChanged |= !wifi;
    if (config->getTcpOnlyWiFi() && !tcpOnlyWiFi_.exchange(true)) modeChanged |= wifi;

    if (config->isServerRecording()) messageManager_->cancelAllTunnels();
    const bool locationsNow = config->allowSendLocationMessages();
    if (locationsNow != locationsBefore) {
        if (!locationsNow) getContactList()->resetRetryHistoryItems(HistoryItemKindLocation);
        if (const auto history = getHistory()) history->setSendLocationEnabled(locationsNow);
    }
    const bool ipQos = config->enableIPQoS();
    Server::get()->enableIPQoS(ipQos);
    TLOG_INFO("[QC]->setServerSettings enableIPQoS: {}", ipQos ? "Yes" : "No");

    if (modeChanged && (signingIn_ || signedIn_) && !signingOut_) {
        Server::get()->setTcpOnly(true, background());
        std::make_shared<NetworkSimple>(shared_from_this(), TovikProtocol::disableUDP())->runAsync(nullptr);
    }
}

void TovikClient::updateTls() {
    runOnClientQueue([weak = weak_from_this()] {
        if (const auto hub = weak.lock()) hub->doUpdateTls();
    });
}

void TovikClient::updateTcp() {
    runOnClientQueue([weak = weak_from_this()] {
        if (const auto hub = weak.lock()) hub->doUpdateTcp();
    });
}

void TovikClient::updateSnKa() {
    runOnClientQueue([weak = weak_from_this()] {
        if (const auto hub = weak.lock()) hub->doUpdateSnKa();
    });
}

void TovikClient::doUpdateTls() {
    const auto connector = getLoginServerConnector();
    if (!connector || TovikConfig::get()->tls() == connector->getUseTLS()) return;
    if (connector->getServerTlsSupport() && signedIn_ && !signingOut_) reLogin();
}

void TovikClient::doUpdateTcp() {
    const auto* config = TovikConfig::get();
    const bool wifi = onWiFiNow();
    bool modeChanged = false;
    const bool mobile = config->getTcpOnlyMobile();
    if (tcpOnlyMobile_.exchange(mobile) != mobile) modeChanged |= !wifi;
    const bool wifiOnly = config->getTcpOnlyWiFi();
    if (tcpOnlyWiFi_.exchange(wifiOnly) != wifiOnly) modeChanged |= wifi;
    if (!modeChanged || !(signingIn_ || signedIn_) || signingOut_) return;
    const bool tcpOnly = wifi ? wifiOnly : mobile;
    Server::get()->setTcpOnly(tcpOnly, background());
    // The re-login stops the transport, which drops a command not yet sent: it
    // waits until the supernode has had the switch.
    std::make_shared<NetworkSimple>(shared_from_this(), tcpOnly ? TovikProtocol::disableUDP() : TovikProtocol::enableUDP())
        ->runAsync([weak = weak_from_this()] {
            if (const auto hub = weak.lock()) hub->reLogin();
        });
}

void TovikClient::doUpdateSnKa() {
    if ((signingIn_ || signedIn_) && !signingOut_) reLogin();
}

void TovikClient::onQosUpdate() { sendEvent(std::make_shared<Event>(EVENT_QUALITY_OF_SERVICE)); }

void TovikClient::adoptQualityOfService() {
    if (const auto qos = getQualityOfService()) qos->setDelegate(weak_from_this());
}

}  // namespace tovik
