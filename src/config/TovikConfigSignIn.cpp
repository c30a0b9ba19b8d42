// Sign-in, device identity, push tokens, transport options and the options the
// login server may push.
#include "config/TovikConfig.h"

#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "kit/storage/Keychain.h"
#include "foundation/NetworkAddress.h"

namespace tovik {
namespace {

constexpr int kDefaultCallAlertRepeatInterval = 60;  // seconds

}  // namespace

bool TovikConfig::getAutoLogon() const { return storedBool(cSautologon(), true); }

bool TovikConfig::getFirstRun() const { return storedBool(cSfirstRun(), false); }
void TovikConfig::setFirstRun(bool value) { store(cSfirstRun(), value); }

bool TovikConfig::isNewUser() const { return storedBool(cSnewUser(), true); }
void TovikConfig::setNewUser(bool value) { store(cSnewUser(), value); }

std::optional<std::string> TovikConfig::getDeviceId() const { return storedNonEmptyText(cSdid()); }

void TovikConfig::setDeviceId(const std::string& deviceId) {
    if (!deviceId.empty()) store(cSdid(), deviceId);
}

std::string TovikConfig::getApnToken() const { return storedText(cSapn_token()).value_or(""); }
void TovikConfig::setApnToken(const std::string& token) { store(cSapn_token(), token); }
void TovikConfig::removeApnToken() { removeStored(cSapn_token()); }

std::string TovikConfig::getVoIPApnToken() const { return storedText(cSapn_voip_token()).value_or(""); }
void TovikConfig::setVoIPApnToken(const std::string& token) { store(cSapn_voip_token(), token); }
void TovikConfig::removeVoIPApnToken() { removeStored(cSapn_voip_token()); }

std::optional<std::string> TovikConfig::getInvitationCodeBeforeLogin() const {
    return storedNonEmptyText(cSinvitationCodeBeforeLogin());
}

void TovikConfig::setInvitationCodeBeforeLogin(const std::string& code) {
    if (!code.empty()) store(cSinvitationCodeBeforeLogin(), code);
}

void TovikConfig::removeInvitationCodeBeforeLogin() { removeStored(cSinvitationCodeBeforeLogin()); }

std::optional<std::vector<std::shared_ptr<NetworkAddress>>> TovikConfig::getCurrentLoginServers() const {
    std::lock_guard lock(configSync);
    auto servers = JsonHelper::arrayForKey(config, cSloginServers(), std::nullopt);
    if (servers && !servers->empty()) return JsonHelper::extractNetworkAddresses(config, cSloginServers(), true);
    auto builtIn = Constants::getConsumerLoginServer();
    if (!builtIn) return std::nullopt;
    return std::vector<std::shared_ptr<NetworkAddress>>{std::move(builtIn)};
}

void TovikConfig::setCurrentLoginServers(const std::vector<std::string>& servers) {
    // The enterprise servers come from the network's servers configuration.
    if (Version::isMesh()) return;
    if (servers.empty()) TLOG_ERROR("[QCfg] Missing loginServers!");
    store(cSloginServers(), servers);
}

bool TovikConfig::tls() const { return serverFirstBool(cStls(), true); }
void TovikConfig::setTls(bool value) { store(cStls(), value); }

bool TovikConfig::getTcpOnlyMobile() const { return serverFirstBool(cSuseOnlyTcp(), true); }
void TovikConfig::setTcpOnlyMobile(bool value) { store(cSuseOnlyTcp(), value); }

bool TovikConfig::getTcpOnlyWiFi() const { return serverFirstBool(cSuseOnlyTcpWiFi(), true); }
void TovikConfig::setTcpOnlyWiFi(bool value) { store(cSuseOnlyTcpWiFi(), value); }

bool TovikConfig::alwaysOn() const { return serverFirstBool(cSAlwaysOn(), false); }
void TovikConfig::setAlwaysOn(bool value) { store(cSAlwaysOn(), value); }

int TovikConfig::serverSnKeepServerAliveInterval() const {
    return serverFirstInteger(cSsnkaInterval(), static_cast<int>(Constants::getDefaultSnkaServerInterval()));
}
void TovikConfig::setServerSnkaInterval(int seconds) { store(cSsnkaInterval(), seconds); }

int TovikConfig::serverSnKeepServerAliveIntervalWiFi() const {
    return serverFirstInteger(cSsnkaIntervalWiFi(), static_cast<int>(Constants::getDefaultSnkaServerInterval()));
}
void TovikConfig::setServerSnkaIntervalWiFi(int seconds) { store(cSsnkaIntervalWiFi(), seconds); }

bool TovikConfig::asynchronousMode() const { return storedBool(cSasynchronousMode(), true); }
void TovikConfig::setAsynchronousMode(bool value) { store(cSasynchronousMode(), value); }

bool TovikConfig::preSetUp() const { return storedBool(cSpresetUp(), true); }
void TovikConfig::setPreSetUp(bool value) { store(cSpresetUp(), value); }

std::string TovikConfig::getProfileServer() const { return storedText(cSprofileServer()).value_or(""); }
void TovikConfig::setProfileServer(const std::string& host) { store(cSprofileServer(), host); }

std::string TovikConfig::getCustomStatusText() const { return storedText(cScustomstatustext()).value_or(""); }

bool TovikConfig::getNotifyAboutUnansweredMessages() const {
    return serverFirstBool(cSnotifyAboutUnansweredMessages(), false);
}

bool TovikConfig::getDisableActiveContactAutoselect() const {
    return serverFirstBool(cSdisableActiveContactAutoselect(), false);
}

bool TovikConfig::getAdHocConversations() const { return serverBool(cSadHocConversations()).value_or(false); }

int TovikConfig::offlineUserVoices() const {
    if (Version::isMesh()) {
        return serverInteger(cSofflineUserVoices()).value_or(static_cast<int>(Constants::getDefaultOfflineUserVoicesMesh()));
    }
    return storedInteger(cSofflineUserVoices(), static_cast<int>(Constants::getDefaultOfflineUserVoices()));
}

int TovikConfig::onlineStatus() const { return storedInteger(cSonlinestatus(), 1); }

void TovikConfig::setOnlineStatus(int status) {
    if (status >= 0 && status <= 2) store(cSonlinestatus(), status);
}

std::optional<std::string> TovikConfig::getUserName() const { return storedText(cSusername()); }

std::optional<std::string> TovikConfig::getPassword() const {
    return kit::storage::Keychain::standard().item(cSpassword());
}

int TovikConfig::getCallAlertRepeatInterval() const {
    return serverInteger(cScallAlertRepeatInterval()).value_or(kDefaultCallAlertRepeatInterval);
}

void TovikConfig::setJitterBufferSize(int size) { store(cSjitterBufferSize(), size); }
void TovikConfig::setSnKeepAliveInterval(int seconds) { store(cSsnKeepAliveInterval(), seconds); }
void TovikConfig::setsnKeepAliveIntervalWiFi(int seconds) { store(cSsnKeepAliveIntervalWiFi(), seconds); }

}  // namespace tovik
