#include "hub/TovikClient.h"

#include "audio/CodecFactory.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeys.h"
#include "foundation/SystemHelper.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "requests/NetworkPublicKeyGet.h"
#include "signin/AccountManager.h"
#include "transport/NetworkInfoImpl.h"

namespace tovik {
namespace {
bool onWiFi() { return NetworkInfoImpl::instance().isWiFi(); }
}  // namespace

std::string TovikClient::network() const {
    std::lock_guard lock(stateMutex_);
    return network_;
}

void TovikClient::setNetwork(std::string network) {
    std::lock_guard lock(stateMutex_);
    network_ = std::move(network);
}

std::string TovikClient::connectionCookie() const {
    std::lock_guard lock(stateMutex_);
    return connectionCookie_;
}

void TovikClient::setConnectionCookie(std::string cookie) {
    std::lock_guard lock(stateMutex_);
    connectionCookie_ = std::move(cookie);
}

std::string TovikClient::language() const { return SystemHelper::getLanguageId(); }

std::string TovikClient::getDeviceId() const { return did_; }

bool TovikClient::validatePublicKey() {
    auto pair = ClientKeyPairSource::currentKeyPair();
    if (!pair || !pair->isValid() || !pair->getKeyPublic()) return false;
    const auto account = AccountManager::getActiveAccount();
    auto request = std::make_shared<NetworkPublicKeyGet>(weak_from_this().lock(), account->username(),
                                                         account->network(), true, useTLS());
    auto key = request->fetchKeySync();
    if (!key) return false;
    return key->serialize() == pair->getKeyPublic()->serialize();
}

std::shared_ptr<QualityOfService> TovikClient::getQualityOfService() const {
    std::lock_guard lock(stateMutex_);
    return qos_;
}

void TovikClient::setQualityOfService(std::shared_ptr<QualityOfService> qos) {
    std::lock_guard lock(stateMutex_);
    qos_ = std::move(qos);
}

int64_t TovikClient::serverSnKeepAliveTimeout() const {
    const auto* config = TovikConfig::get();
    return onWiFi() ? config->serverSnKeepServerAliveIntervalWiFi() : config->serverSnKeepServerAliveInterval();
}

int64_t TovikClient::rlkaTimeout() const {
    return onWiFi() ? Constants::getRlkaTimeoutWiFi() : Constants::getRlkaTimeoutMobile();
}

int64_t TovikClient::snkaInterval() const {
    return onWiFi() ? Constants::getSnkaIntervalWiFi() : Constants::getSnkaIntervalMobile();
}

int64_t TovikClient::rlkaInterval() const {
    return onWiFi() ? Constants::getRlkaIntervalWiFi() : Constants::getRlkaIntervalMobile();
}

bool TovikClient::isNetworkTypeWiFi() { return onWiFi(); }

int64_t TovikClient::snkaTimeout() const {
    return onWiFi() ? Constants::getSnkaTimeoutWiFi() : Constants::getSnkaTimeoutMobile();
}

std::vector<std::string> TovikClient::getSupportedCodecNames() const {
    std::vector<std::string> names;
    const int64_t mask = codecFactory_->getSupportedCodecs();
    for (int bit = 0; bit < 63; ++bit) {
        const int64_t codec = int64_t{1} << bit;
        if (!(mask & codec)) continue;
        if (auto name = codecFactory_->getCodecName(codec)) names.push_back(*name);
    }
    return names;
}

std::string TovikClient::getDisplayName() const {
    std::string own = username();
    std::string fullName;
    if (Version::isMesh()) {
        fullName = getContactList()->meshFullName().value_or(std::string());
    } else if (auto profile = Tovik::getProfileList()->getUserProfile(own)) {
        fullName = profile->userFullName();
    }
    return fullName.empty() ? own : fullName;
}

}  // namespace tovik
