#include "app/Alerts.h"

#include "config/TovikConfig.h"
#include "kit/audio/SystemSound.h"

namespace tovik {

Alerts::Alerts() {
    for (std::int32_t type = 0; type < kAlertSoundTypeCount; ++type)
        alerts_[std::size_t(type)] = AudioAlert::initWithType(type, defaultSoundName(type));
}

void Alerts::playSound(AlertSoundType type, std::weak_ptr<AlerterCallback> callback) {
    const auto& alert = alerts_[std::size_t(type)];
    alert->setVolume(TovikConfig::get()->getAlertsVolume() / 100.0);
    alert->playWithCallback(std::move(callback));
}

void Alerts::playOrComplete(bool enabled, AlertSoundType type, const std::weak_ptr<AlerterCallback>& callback) {
    if (enabled) {
        playSound(type, callback);
        return;
    }
    if (auto waiter = callback.lock()) waiter->onAlertCompleted();
}

void Alerts::onMessageOutBegin(std::weak_ptr<AlerterCallback> callback) {
    const TovikConfig* config = TovikConfig::get();
    if (config->getVibrateCTS()) kit::audio::SystemSound::vibrate();
    playOrComplete(config->getAudioCTS(), AlertSoundOutgoing, callback);
}

void Alerts::onMessageOutEnd() {
    if (TovikConfig::get()->getAudioPttUp()) playSound(AlertSoundPttUp);
}

void Alerts::onMessageOutEndOffline() {
    if (TovikConfig::get()->getAudioPttUpOffline()) playSound(AlertSoundPttUpOffline);
}

void Alerts::onError() {
    if (TovikConfig::get()->getAudioError()) playSound(AlertSoundError);
}

void Alerts::onMessageInBegin(const std::shared_ptr<Contact>&, const std::string&,
                              std::weak_ptr<AlerterCallback> callback) {
    const TovikConfig* config = TovikConfig::get();
    if (config->getVibrateIncoming()) kit::audio::SystemSound::vibrate();
    playOrComplete(config->getAudioIncoming(), AlertSoundIncoming, callback);
}

void Alerts::onConversationInBegin() {
    if (TovikConfig::get()->getAudioNewConversation()) playSound(AlertSoundNewConversation);
}

void Alerts::onMessageInEnd() {
    if (TovikConfig::get()->getAudioIncomingOver()) playSound(AlertSoundOver);
}

void Alerts::onConnectionLost() {
    if (TovikConfig::get()->getAudioConnectionLost()) playSound(AlertSoundConnectionLost);
}

void Alerts::onConnectionRestored() {
    if (TovikConfig::get()->getAudioConnectionRestored()) playSound(AlertSoundConnectionFound);
}

void Alerts::onKicked() {
    if (TovikConfig::get()->getAudioKicked()) playSound(AlertSoundKicked);
}

void Alerts::onContactChangedByServerPush() { kit::audio::SystemSound::vibrate(); }

}  // namespace tovik
