#include "hub/HubAudioHost.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

HubAudioHost::HubAudioHost(TovikClient& hub, std::shared_ptr<kit::RunLoop> playerRecorderRunloop)
    : playerRecorderRunloop_(std::move(playerRecorderRunloop)), hub_(&hub) {}

bool HubAudioHost::smartAudioSession() { return Tovik::smartAudioSession(); }

bool HubAudioHost::isAvPlayerActive() { return Tovik::isAvPlayerActive(); }

void HubAudioHost::onMessageStateChanged() {
    std::lock_guard lock(hubMutex_);
    if (hub_ != nullptr) hub_->onMessageStateChanged(false);
}

void HubAudioHost::detach() {
    std::lock_guard lock(hubMutex_);
    hub_ = nullptr;
}

}  // namespace tovik
