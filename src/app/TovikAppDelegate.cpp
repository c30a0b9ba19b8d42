#include "app/TovikAppDelegate.h"

#include "app/RemoteControlTalk.h"
#include "audio/AudioHelperEx.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/watch/WatchSession.h"
#include "ptt/WatchKitManager.h"

namespace tovik {

TovikAppDelegate::TovikAppDelegate()
    : watchKitManager_(std::make_shared<WatchKitManager>()),
      remoteControlTalk_(std::make_shared<RemoteControlTalk>(
          std::make_shared<AppRemoteControlTarget>(), [] { return AudioHelperEx::instance().getOutputRoute(); },
          [] { return Tovik::getClient()->activeContact() != nullptr; },
          [] { AudioHelperEx::instance().touchAudio(); })) {
    Glimbar::sharedInstance().setDelegate(handle_);
    // Until the launch: the watch's requests answered at once, on the caller's thread.
    std::weak_ptr<WatchKitManager> manager = watchKitManager_;
    kit::WatchSession::setRequestHandler([manager](const nlohmann::json& request, kit::WatchSession::Reply reply) {
        if (const auto watch = manager.lock()) watch->handleWatchKitExtensionRequest(request, reply);
    });
}

TovikAppDelegate& TovikAppDelegate::sharedInstance() {
    static auto* app = [] {
        auto* made = new TovikAppDelegate();  // lives for the process
        ApplicationShell::install(made->handle());
        return made;
    }();
    return *app;
}

std::optional<double> TovikAppDelegate::backgroundStart() const {
    std::lock_guard lock(mutex_);
    return backgroundStart_;
}

void TovikAppDelegate::setBackgroundStart(std::optional<double> start) {
    std::lock_guard lock(mutex_);
    backgroundStart_ = start;
}

void TovikAppDelegate::autoSignIn() {
    std::function<void()> signIn;
    {
        std::lock_guard lock(mutex_);
        signIn = autoSignIn_;
    }
    if (signIn) return signIn();
    signInStoredAccount();
}

void TovikAppDelegate::setAutoSignIn(std::function<void()> autoSignIn) {
    std::lock_guard lock(mutex_);
    autoSignIn_ = std::move(autoSignIn);
}

namespace {

constexpr double kRouteViewLingerSeconds = 2.0;

}  // namespace

bool TovikAppDelegate::isRouteViewVisible() const {
    return routeViewVisible_.load() || kit::Clock::monotonic() - routeViewHiddenAt_.load() < kRouteViewLingerSeconds;
}

void TovikAppDelegate::setRouteViewVisible(bool visible) {
    if (!visible && routeViewVisible_.load()) routeViewHiddenAt_.store(kit::Clock::monotonic());
    routeViewVisible_.store(visible);
}

}  // namespace tovik
