#include "requests/NetworkSendSettings.h"

#include "foundation/JsonHelper.h"
#include "requests/PushRegistration.h"
#include "requests/RequestClient.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {
// The server-feature number the settings announce.
constexpr int kServerFeatures = 7;
}  // namespace

NetworkSendSettings::NetworkSendSettings(std::shared_ptr<RequestClient> client)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    setClassName("Tovik_NetworkSendSettings");
    setNetworkData(generateMessage());
}

std::vector<uint8_t> NetworkSendSettings::generateMessage() const {
    const auto& hub = client();
    nlohmann::json body = {
        {TovikProtocol::command(), TovikProtocol::subscribe()},
        {TovikProtocol::keepExisting(), true},
        {TovikProtocol::finalPart(), true},
        {TovikProtocol::serverFeatures(), kServerFeatures},
        {TovikProtocol::connectionCookie(), hub ? hub->connectionCookie() : std::string()},
        {TovikProtocol::timeout(), hub ? hub->snkaTimeout() : 0},
        {TovikProtocol::udpTimeout(), hub ? hub->rlkaTimeout() : 0},
    };
    PushRegistration::addPushTexts(body);
    PushRegistration::addVoipToken(body);
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}

}  // namespace tovik
