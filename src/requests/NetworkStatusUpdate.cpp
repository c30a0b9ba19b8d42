#include "requests/NetworkStatusUpdate.h"

#include "audio/CodecFactory.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "wire/TovikProtocol.h"
#include "signin/LoginServerConnector.h"

namespace tovik {
namespace {

// The names of the mask's codecs, lowest bit first; bits without a name are skipped.
nlohmann::json codecNames(const CodecFactory& factory) {
    nlohmann::json names = nlohmann::json::array();
    const int64_t mask = factory.getSupportedCodecs();
    for (int bit = 0; bit < 63; ++bit) {
        const int64_t codec = int64_t{1} << bit;
        if (!(mask & codec)) continue;
        if (auto name = factory.getCodecName(codec)) names.push_back(*name);
    }
    return names;
}

}  // namespace

NetworkStatusUpdate::NetworkStatusUpdate(std::shared_ptr<TovikClient> client, int status,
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
        {TovikProtocol::deviceId(), hub ? hub->getDeviceId() : Tovik::getDID()},
        {TovikProtocol::images(), TovikConfig::get()->allowImageMessage()},
        {TovikProtocol::platform(), {TovikProtocol::platformMobile(), TovikProtocol::platformIos()}},
        {TovikProtocol::version(), LoginServerConnector::getServerProtocolVersion()},
        {TovikProtocol::featureFlags(), hub ? hub->getFeatureFlags() : 0},
        {TovikProtocol::codec(), hub ? codecNames(*hub->getCodecFactory()) : nlohmann::json::array()},
    };
    const auto pair = ClientKeyPairSource::currentKeyPair();
    const auto publicKey = pair ? pair->getKeyPublic() : nullptr;
    if (const auto text = publicKey ? publicKey->serialize() : std::nullopt; text && !text->empty())
        body[TovikProtocol::publicKey()] = *text;
    if (const auto profile = Tovik::getProfileList()->getProfile(username(), ContactTypeUser))
        body[TovikProtocol::profileTimeStamp()] = static_cast<int64_t>(profile->timeStamp());
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}

int64_t NetworkStatusUpdate::getTimeout() const { return Constants::statusUpdateTimeout(); }

}  // namespace tovik
