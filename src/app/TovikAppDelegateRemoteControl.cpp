// The keys that work the push-to-talk button and the recents, and the links of
// the "tovik" scheme: the delegate hands them to their own classes.
#include "app/TovikAppDelegate.h"

#include "app/RemoteControlTalk.h"
#include "app/UrlCommandHandler.h"
#include "hub/Tovik.h"

namespace tovik {

void TovikAppDelegate::updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& list) {
    remoteControlTalk_->updateBluetoothRemoteControlAllowedList(list);
}

std::vector<std::string> TovikAppDelegate::bluetoothRemoteControlAllowedList() const {
    return remoteControlTalk_->allowedDevices();
}

void TovikAppDelegate::startRemoteControlEvents(bool force) { remoteControlTalk_->startRemoteControlEvents(force); }

bool TovikAppDelegate::isReceivingRemoteControlEvents() const { return remoteControlTalk_->remoteControlEvents(); }

std::shared_ptr<UrlCommandHandler> TovikAppDelegate::urlCommands() {
    // The hub first, outside the lock: making it asks this delegate.
    const auto hub = Tovik::getClient();
    std::lock_guard lock(mutex_);
    if (!urlCommands_) urlCommands_ = std::make_shared<UrlCommandHandler>(hub, std::make_shared<AppDelegateUrlActions>());
    return urlCommands_;
}

}  // namespace tovik
