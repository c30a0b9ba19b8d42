#include "requests/NetworkStatusUpdate.h"

#include "config/DeviceFacts.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ContactModelHost.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "requests/RequestClient.h"
#include "requests/RequestEnvironment.h"
#include "wire/ClientKeyPairSource.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkStatusUpdate::NetworkStatusUpdate(std::shared_ptr<RequestClient> client, int status,
                                         const std::optional<std::string>& customStatus)
    : NetworkSimple(std::move(client), std::vector<uint8_t>{}) {
    setClassName("Tovik_NetworkStatusUpdate");
    setNetworkData(generateStatusMessage(status, customStatus));
}

std::vector<uint8_t> NetworkStatusUpdate::generateStatusMessage(int status,
                                                                const std::optional<std::string>& customStatus) const {
    const auto& hub = client();
    nlohmann::json body = {
        {TovikProtocol::command(), TovikProtocol::statusUpdate()},
        {TovikProtocol::statusMessage(), customStatus.value_or("")},
        {TovikProtocol::status(), TovikProtocol::getStatusString(status)},
        {TovikProtocol::connectionRank(), hub ? hub->connectionRank() : 0},
        {TovikProtocol::language(), hub ? hub->language() : std::string()},
        {TovikProtocol::deviceId(), hub ? hub->getDeviceId() : DeviceFacts::currentDeviceId()},
        {TovikProtocol::images(), TovikConfig::get()->allowImageMessage()},
        {TovikProtocol::platform(), {TovikProtocol::platformMobile(), TovikProtocol::platformIos()}},
        {TovikProtocol::version(), RequestEnvironment::serverProtocolVersion()},
        {TovikProtocol::featureFlags(), hub ? hub->getFeatureFlags() : 0},
        {TovikProtocol::codec(), hub ? nlohmann::json(hub->getSupportedCodecNames()) : nlohmann::json::array()},
    };
    const auto pair = ClientKeyPairSource::currentKeyPair();
    const auto publicKey = pair ? pair->getKeyPublic() : nullptr;
    if (const auto text = publicKey ? publicKey->serialize() : std::nullopt; text && !text->empty())
        body[TovikProtocol::publicKey()] = *text;
    const auto profiles = ContactModelHost::current()->profileList();
    if (const auto profile = profiles ? profiles->getProfile(username(), ContactTypeUser) : nullptr)
        body[TovikProtocol::profileTimeStamp()] = static_cast<int64_t>(profile->timeStamp());
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}

int64_t NetworkStatusUpdate::getTimeout() const { return Constants::statusUpdateTimeout(); }

}  // namespace tovik
