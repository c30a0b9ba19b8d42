// Links that other applications open, the link kept until a sign-in, the audio
// session's notices that the remote-control keys follow and the route chooser's
// showing.
#include "app/TovikAppDelegate.h"

#include "app/RemoteControlTalk.h"
#include "app/UrlCommandHandler.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/social/SocialNetwork.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/VolumeView.h"
#include "kit/ui/Window.h"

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
    centre.addObserver(kit::ui::Window::kDidBecomeKeyNotification, [app = handle_](const kit::ui::Notification& notice) {
        app->onDidBecomeKeyNotification(notice);
    });
}

void TovikAppDelegate::onDidBecomeKeyNotification(const kit::ui::Notification& notification) {
    if (!std::any_cast<std::shared_ptr<kit::ui::Window>>(&notification.payload)) return;
    // Not shown any more: the chooser's pick still counts as the user's for a while
    // (isRouteViewVisible).
    setRouteViewVisible(kit::ui::VolumeView::routeChooserInAnyWindow());
}

}  // namespace tovik
