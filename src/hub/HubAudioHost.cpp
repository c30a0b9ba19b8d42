#include "hub/HubAudioHost.h"

#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

#include <algorithm>

namespace tovik {

HubAudioHost::HubAudioHost(TovikClient& hub, std::shared_ptr<kit::RunLoop> playerRecorderRunloop)
    : playerRecorderRunloop_(std::move(playerRecorderRunloop)), hub_(&hub) {}

bool HubAudioHost::smartAudioSession() { return Tovik::smartAudioSession(); }

bool HubAudioHost::isAvPlayerActive() { return Tovik::isAvPlayerActive(); }

void HubAudioHost::onMessageStateChanged() {
    std::lock_guard lock(hubMutex_);
    if (hub_ != nullptr) hub_->onMessageStateChanged(false);
}

std::int32_t HubAudioHost::getRecordAmplifierGain() {
    return std::clamp(static_cast<std::int32_t>(TovikConfig::get()->getRecordAmplifierGain()), -20, 20);
}

std::int32_t HubAudioHost::getPlaybackAmplifierGain() {
    return std::clamp(static_cast<std::int32_t>(TovikConfig::get()->getPlaybackAmplifierGain()), -40, 40);
}

std::shared_ptr<Alerter> HubAudioHost::alerter() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr ? hub_->alerter() : nullptr;
}

void HubAudioHost::detach() {
    std::lock_guard lock(hubMutex_);
    hub_ = nullptr;
}

}  // namespace tovik
