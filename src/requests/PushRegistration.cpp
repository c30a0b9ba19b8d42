#include "requests/PushRegistration.h"

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "kit/device/Device.h"
#include "wire/TovikProtocol.h"

namespace tovik {

void PushRegistration::addPushTexts(nlohmann::json& body) {
    body[TovikProtocol::apnToken()] = TovikConfig::get()->getApnToken();
    body[TovikProtocol::apnMessage()] = SystemHelper::localize("apn_message");
    body[TovikProtocol::apnImageMessage()] = SystemHelper::localize("apn_image_message");
    body[TovikProtocol::apnLocationMessage()] = SystemHelper::localize("apn_location_message");
    body[TovikProtocol::apnLocationMessageDefault()] = SystemHelper::localize(
        "apn_location_message_default", "%default%", SystemHelper::localize("send_location_default"));
}

void PushRegistration::addVoipToken(nlohmann::json& body) {
    const auto* config = TovikConfig::get();
    const std::string voipToken = config->getVoIPApnToken();
    if (kit::Device::facts().platformMajorVersion <= 7 || voipToken.empty()) return;
    body[TovikProtocol::apnVoipToken()] = voipToken;
    body[TovikProtocol::alwaysOn()] = config->alwaysOn();
}

}  // namespace tovik
