// Links that other applications open, the link kept until a sign-in, and the audio
// session's notices that the remote-control keys follow.
#include "app/TovikAppDelegate.h"

#include "app/RemoteControlTalk.h"
#include "app/UrlCommandHandler.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/social/SocialNetwork.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik {

bool TovikAppDelegate::openURL(const std::string& url, const std::string& sourceApplication) {
    TLOG_INFO("[QAD] URL: {}", url);
    if (kit::SocialNetwork::shared().handleOpenUrl(url, sourceApplication)) return true;
    return urlCommands()->openUrl(url);
}

void TovikAppDelegate::checkForInviteFromConfig() { urlCommands()->checkForInviteFromConfig(); }

void TovikAppDelegate::observeAudioNotices() {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    std::weak_ptr<RemoteControlTalk> talk = remoteControlTalk_;
    centre.addObserver("audioRouteChanged", [talk](const kit::ui::Notification&) {
        if (const auto keys = talk.lock()) keys->onAudioRouteChanged();
    });
    centre.addObserver("playbackInterruptionEnded", [talk](const kit::ui::Notification&) {
        if (const auto keys = talk.lock()) keys->onAudioInterruptionEnded(Tovik::getClient()->background());
    });
}

}  // namespace tovik
