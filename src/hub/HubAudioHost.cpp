#include "hub/HubAudioHost.h"

#include "config/TovikConfig.h"
#include "hub/TovikClient.h"

namespace tovik {

HubAudioHost::HubAudioHost(TovikClient& hub, std::shared_ptr<kit::RunLoop> playerRecorderRunloop)
    : playerRecorderRunloop_(std::move(playerRecorderRunloop)), hub_(&hub) {}

bool HubAudioHost::smartAudioSession() {
    const auto* config = TovikConfig::get();
    return config->mixWithOthers() && !config->remoteControlEnabled();
}

void HubAudioHost::onMessageStateChanged() {
    std::lock_guard lock(hubMutex_);
    if (hub_ != nullptr) hub_->onMessageStateChanged(false);
}

void HubAudioHost::detach() {
    std::lock_guard lock(hubMutex_);
    hub_ = nullptr;
}

}  // namespace tovik
