// Alert sounds, vibration, notifications, levels and audio routing.
#include "config/TovikConfig.h"

#include "foundation/Version.h"
#include "kit/accessibility/ScreenReader.h"

namespace tovik {

bool TovikConfig::getAudioCTS() const { return storedBool(cSaudioCTS(), false); }
void TovikConfig::setAudioCTS(bool value) { store(cSaudioCTS(), value); }

bool TovikConfig::getVibrateCTS() const { return storedBool(cSvibrateCTS(), false); }
void TovikConfig::setVibrateCTS(bool value) { store(cSvibrateCTS(), value); }

bool TovikConfig::getAudioPttUp() const { return storedBool(cSaudioPttUp(), false); }
void TovikConfig::setAudioPttUp(bool value) { store(cSaudioPttUp(), value); }

bool TovikConfig::getAudioPttUpOffline() const { return storedBool(cSaudioPttUpOffline(), true); }
void TovikConfig::setAudioPttUpOffline(bool value) { store(cSaudioPttUpOffline(), value); }

bool TovikConfig::getAudioIncoming() const { return storedBool(cSaudioIncoming(), false); }
void TovikConfig::setAudioIncoming(bool value) { store(cSaudioIncoming(), value); }

bool TovikConfig::getVibrateIncoming() const { return storedBool(cSvibrateIncoming(), false); }
void TovikConfig::setVibrateIncoming(bool value) { store(cSvibrateIncoming(), value); }

bool TovikConfig::getNotificationIncoming() const { return storedBool(cSnotificationIncoming(), false); }
void TovikConfig::setNotificationIncoming(bool value) { store(cSnotificationIncoming(), value); }

bool TovikConfig::getAudioIncomingOver() const { return storedBool(cSaudioIncomingOver(), false); }
void TovikConfig::setAudioIncomingOver(bool value) { store(cSaudioIncomingOver(), value); }

bool TovikConfig::getVibrateIncomingBusy() const { return storedBool(cSvibrateIncomingBusy(), false); }
void TovikConfig::setVibrateIncomingBusy(bool value) { store(cSvibrateIncomingBusy(), value); }

bool TovikConfig::getAudioNewConversation() const { return storedBool(cSaudioNewConversation(), false); }

bool TovikConfig::getAudioAdHocConversation() const { return storedBool(cSaudioAdHocConversation(), true); }
void TovikConfig::setAudioAdHocConversation(bool value) { store(cSaudioAdHocConversation(), value); }

bool TovikConfig::getAudioError() const { return storedBool(cSaudioError(), false); }
void TovikConfig::setAudioError(bool value) { store(cSaudioError(), value); }

bool TovikConfig::getAudioAlertMessage() const { return storedBool(cSaudioAlertMessage(), true); }
void TovikConfig::setAudioAlert(bool value) { store(cSaudioAlertMessage(), value); }

bool TovikConfig::getAudioChannelAlertMessage() const { return storedBool(cSaudioChannelAlertMessage(), true); }
void TovikConfig::setAudioChannelAlert(bool value) { store(cSaudioChannelAlertMessage(), value); }

bool TovikConfig::getAudioConnectionLost() const { return storedBool(cSaudioConnectionLost(), false); }
void TovikConfig::setAudioConnectionLost(bool value) { store(cSaudioConnectionLost(), value); }

bool TovikConfig::getAudioConnectionRestored() const { return storedBool(cSaudioConnectionRestored(), false); }
void TovikConfig::setAudioConnectionRestored(bool value) { store(cSaudioConnectionRestored(), value); }

bool TovikConfig::getAudioKicked() const { return storedBool(cSaudioKicked(), false); }
void TovikConfig::setAudioKicked(bool value) { store(cSaudioKicked(), value); }

bool TovikConfig::getAudioImageMessage() const { return storedBool(cSaudioImageMessage(), true); }
void TovikConfig::setAudioImageMessage(bool value) { store(cSaudioImageMessage(), value); }

bool TovikConfig::getAudioLocationMessage() const { return storedBool(cSaudioLocationMessage(), true); }
void TovikConfig::setAudioLocationMessage(bool value) { store(cSaudioLocationMessage(), value); }

int TovikConfig::getAlertsVolume() const { return storedInteger(cSalertsVolume(), 40); }
void TovikConfig::setAlertsVolume(int percent) { store(cSalertsVolume(), percent); }

float TovikConfig::getMicrophoneGain() const { return static_cast<float>(storedDouble(cSMicrophoneGain(), 0.7)); }
void TovikConfig::setMicrophoneGain(float gain) { store(cSMicrophoneGain(), gain); }

// The amplifier levels are stored as integers and answered as floats.
float TovikConfig::getRecordAmplifierGain() const {
    return static_cast<float>(storedInteger(cSRecordAmplifierGain(), 0));
}
void TovikConfig::setRecordAmplifierGain(int level) { store(cSRecordAmplifierGain(), level); }

float TovikConfig::getPlaybackAmplifierGain() const {
    return static_cast<float>(storedInteger(cSPlaybackAmplifierGain(), 0));
}
void TovikConfig::setPlaybackAmplifierGain(int level) { store(cSPlaybackAmplifierGain(), level); }

// The audio session manager writes the output choice on route changes; it is
// saved at once, and only when it changes.
void TovikConfig::storeAndSaveIfChanged(const std::string& key, bool value, bool fallback) {
    std::lock_guard lock(configSync);
    if (storedBool(key, fallback) == value) return;
    store(key, value);
    saveConfig();
}

bool TovikConfig::getUseSpeaker() const { return storedBool(cSuseSpeaker(), true); }
void TovikConfig::setUseSpeaker(bool value) { storeAndSaveIfChanged(cSuseSpeaker(), value, true); }

bool TovikConfig::getUseReceiver() const { return storedBool(cSuseReceiver(), false); }
void TovikConfig::setUseReceiver(bool value) { storeAndSaveIfChanged(cSuseReceiver(), value, false); }

bool TovikConfig::speakerMode() const { return storedBool(cSspeakerMode(), false); }
void TovikConfig::setSpeakerMode(bool value) { store(cSspeakerMode(), value); }

bool TovikConfig::speakerModeEnabled() const { return !Version::isMesh(); }

bool TovikConfig::mixWithOthers() const {
    const bool screenReaderRunning = kit::ScreenReader::isRunning();
    return storedBool(cSmixWithOtherAudio(), !screenReaderRunning);
}
void TovikConfig::setMixWithOthers(bool value) { store(cSmixWithOtherAudio(), value); }

bool TovikConfig::blueTooth() const { return storedBool(cSblueTooth(), true); }
void TovikConfig::setBlueTooth(bool value) { store(cSblueTooth(), value); }

bool TovikConfig::listenOnly() const { return storedBool(cSlistenOnly(), false); }
void TovikConfig::setListenOnly(bool value) { store(cSlistenOnly(), value); }

bool TovikConfig::listenOnlyEnabled() const { return !Version::isMesh(); }

}  // namespace tovik
