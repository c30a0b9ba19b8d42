/*
 * Passes the audio layer's questions to the hub while it is attached, and answers with idle values
 * afterwards. Calls that use the hub hold hubMutex_ until the hub has answered, which is what
 * makes detach() wait for them. The two session questions go to the static accessor and take no
 * lock.
 */
#include "hub/HubAudioHost.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {

HubAudioHost::HubAudioHost(TovikClient& hub, std::shared_ptr<kit::RunLoop> playerRecorderRunloop)
    : playerRecorderRunloop_(std::move(playerRecorderRunloop)), hub_(&hub) {}

bool HubAudioHost::smartAudioSession() { return Tovik::smartAudioSession(); }

bool HubAudioHost::isAvPlayerActive() { return Tovik::isAvPlayerActive(); }

bool HubAudioHost::isSending() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr && hub_->getMessageManager()->isSending();
}

bool HubAudioHost::isReceiving() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr && hub_->getMessageManager()->isReceiving();
}

bool HubAudioHost::isConnecting() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr && hub_->getMessageManager()->isConnecting();
}

void HubAudioHost::onMessageStateChanged() {
    // The mutex is not recursive: the hub must not come back into a locking method of this host on
    // the same thread while it handles this call.
    std::lock_guard lock(hubMutex_);
    if (hub_ != nullptr) hub_->onMessageStateChanged(false);
}

std::int32_t HubAudioHost::getRecordAmplifierGain() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr ? hub_->getRecordAmplifierGain() : 0;
}

std::int32_t HubAudioHost::getPlaybackAmplifierGain() {
    std::lock_guard lock(hubMutex_);
    return hub_ != nullptr ? hub_->getPlaybackAmplifierGain() : 0;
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
