/*
 * Turns key presses that arrive by several ways into calls on one target. Command-centre callbacks
 * enter at the cc handlers directly, while responder events pass the checks in
 * remoteControlReceivedWithEvent and then reach the same handlers; the magic tap and the volume
 * keys have entries of their own. Play, pause and stop depend on the stored output route, which
 * the audio reactions and touchAudio refresh, and on the allowed names; both sit under mutex_. A
 * changed route forces a new start, which schedules touchAudio.
 */
#include "app/RemoteControlTalk.h"

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "ptt/BleDeviceEntry.h"

#include <algorithm>

namespace tovik {

namespace {

using Center = kit::RemoteCommandCenter;
constexpr int kFirstCommandCentrePlatform = 7;

}  // namespace

void AppRemoteControlTarget::onPttDown(const std::string& source) { Tovik::getApp().onPttDown(source); }
void AppRemoteControlTarget::onPttUp(const std::string& source) { Tovik::getApp().onPttUp(source); }
void AppRemoteControlTarget::onPttToggle(const std::string& source) { Tovik::getApp().onPttToggle(source); }
void AppRemoteControlTarget::remoteControlNext() { Tovik::getClient()->remoteControlNext(); }
void AppRemoteControlTarget::remoteControlPrevious() { Tovik::getClient()->remoteControlPrevious(); }

// target is called without a check, so it must not be null; the three callables may be empty. A
// shared_ptr has to own the object before events are started, or weak_from_this yields nothing and
// the callbacks have no effect.
RemoteControlTalk::RemoteControlTalk(std::shared_ptr<RemoteControlTarget> target, RouteSource outputRoute,
                                     ContactCheck hasActiveContact, std::function<void()> touchAudio)
    : target_(std::move(target)),
      outputRoute_(std::move(outputRoute)),
      hasActiveContact_(std::move(hasActiveContact)),
      touchAudio_(std::move(touchAudio)) {}

// An unreadable resource or a missing array gives an empty list, which leaves play, pause and stop
// refused until names are added; items that aren't strings are skipped.
std::vector<std::string> RemoteControlTalk::builtInAllowedDevices() {
    std::vector<std::string> names;
    const auto devices = JsonHelper::loadFromResourceWithName("RemoteControlDevices");
    const auto allowed = devices ? JsonHelper::arrayForKey(*devices, "allowed") : std::nullopt;
    if (!allowed) {
        TLOG_ERROR("[QAD] the built-in remote-control devices could not be read");
        return names;
    }
    for (const auto& name : *allowed)
        if (name.is_string()) names.push_back(name.get<std::string>());
    return names;
}

bool RemoteControlTalk::enabled() const { return TovikConfig::get()->remoteControlEnabled(); }

void RemoteControlTalk::startRemoteControlEvents(bool force) {
    if (!force && remoteControlEvents_) return;
    // The platform's older reception needs no registration here: its events come
    // through remoteControlReceivedWithEvent.
    registerForRemoteControlNew();
    // The object may be gone before the delay ends, so both closures hold it weakly; the hop to
    // the main run loop makes touchAudio run there, whatever thread the clock calls back on.
    kit::Clock::scheduleAfter(kTouchAudioDelaySeconds, [weak = weak_from_this()] {
        kit::RunLoop::main()->perform([weak] {
            if (const auto self = weak.lock()) self->touchAudio();
        });
    });
    remoteControlEvents_ = true;
    TLOG_INFO("[QAD] StartRemoteControlEvents: Enable");
}

void RemoteControlTalk::stopRemoteControlEvents() {
    // exchange reads and clears the flag in one step, so of two stops at once just one finds it
    // set. The command-centre targets stay added, and ccRegistered_ stays true so that a later
    // start doesn't add them twice.
    if (!remoteControlEvents_.exchange(false)) {
        TLOG_INFO("[QAD] StopRemoteControlEvents: Already not stopped");
        return;
    }
    TLOG_INFO("[QAD] StopRemoteControlEvents: Resetting flag");
}

bool RemoteControlTalk::registerForRemoteControlNew() {
    // Tested before ccRegistered_ is touched: major version 6 returns false and leaves that flag
    // clear.
    if (kit::Device::facts().platformMajorVersion < kFirstCommandCentrePlatform) return false;
    if (ccRegistered_.exchange(true)) return true;
    auto& center = Center::shared();
    for (const auto command : {Center::Command::Previous, Center::Command::Next, Center::Command::TogglePlayPause,
                               Center::Command::Pause, Center::Command::Stop})
        center.setEnabled(command, true);
    // Wraps a member handler in a closure that does nothing once the object is gone; the centre's
    // targets thus don't keep it alive.
    const auto bind = [weak = weak_from_this()](void (RemoteControlTalk::*handler)()) {
        return [weak, handler] {
            if (const auto self = weak.lock()) ((*self).*handler)();
        };
    };
    center.addTarget(Center::Command::Next, bind(&RemoteControlTalk::ccNext));
    center.addTarget(Center::Command::Previous, bind(&RemoteControlTalk::ccPrevious));
    center.addTarget(Center::Command::Play, bind(&RemoteControlTalk::ccPlay));
    center.addTarget(Center::Command::TogglePlayPause, bind(&RemoteControlTalk::ccPlayPause));
    center.addTarget(Center::Command::Pause, bind(&RemoteControlTalk::ccPause));
    center.addTarget(Center::Command::Stop, bind(&RemoteControlTalk::ccStop));
    return true;
}

void RemoteControlTalk::remoteControlReceivedWithEvent(const kit::RemoteControlEvent& event) {
    TLOG_INFO("(QAD) Remote control event {}", event.subtype);
    // An unset check counts as no active contact, so the event is dropped.
    const bool contact = hasActiveContact_ && hasActiveContact_();
    if (!contact || !enabled()) {
        TLOG_INFO("(QAD) Not Handling: Contact:[{}] Enabled:[{}]", contact, enabled() ? 1 : 0);
        return;
    }
    if (event.type != kit::RemoteControlEvent::kTypeRemoteControl) {
        TLOG_INFO("(QAD) Not Handling, wrong event type {}", event.subtype);
        return;
    }
    using S = kit::RemoteControlEvent::Subtype;
    switch (event.subtype) {
        case S::Play: return ccPlay();
        case S::Pause: return ccPause();
        case S::Stop: return ccStop();
        case S::TogglePlayPause: return ccPlayPause();
        case S::NextTrack: return ccNext();
        case S::PreviousTrack: return ccPrevious();
        default: TLOG_INFO("(QAD) Remote control event {}", event.subtype);
    }
}

// Play is the button's press; ccPause and ccStop are both its release, told apart by the source
// name.
void RemoteControlTalk::ccPlay() {
    if (enabled() && allowedRemoteControlDevice()) target_->onPttDown("rc play");
}

void RemoteControlTalk::ccPause() {
    if (enabled() && allowedRemoteControlDevice()) target_->onPttUp("rc pause");
}

void RemoteControlTalk::ccStop() {
    if (enabled() && allowedRemoteControlDevice()) target_->onPttUp("rc stop");
}

void RemoteControlTalk::ccPlayPause() {
    if (!enabled()) return;
    TLOG_INFO("(QAD) Remote control event RemoteControlTogglePlayPause");
    target_->onPttToggle("rc playpause");
}

void RemoteControlTalk::ccNext() {
    if (!enabled()) return;
    target_->remoteControlNext();
    TLOG_INFO("(QAD) Remote control event RemoteControlNextTrack");
}

void RemoteControlTalk::ccPrevious() {
    if (!enabled()) return;
    target_->remoteControlPrevious();
    TLOG_INFO("(QAD) Remote control event RemoteControlPreviousTrack");
}

bool RemoteControlTalk::accessibilityPerformMagicTap() {
    target_->onPttToggle("accessibilityPerformMagicTap");
    return true;
}

void RemoteControlTalk::onPttDownVB() {
    if (TovikConfig::get()->getPttButtonMap()) target_->onPttDown("volume button");
}

void RemoteControlTalk::onPttUpVB() {
    if (TovikConfig::get()->getPttButtonMap()) target_->onPttUp("volume down key");
}

bool RemoteControlTalk::allowedRemoteControlDevice() const {
    std::lock_guard lock(mutex_);
    // No known route means no device; without this test an empty name in the list would match it.
    if (currentOutputRoute_.empty()) return false;
    return std::any_of(allowed_.begin(), allowed_.end(),
                       [&](const std::string& name) { return text::equalsIgnoreCase(name, currentOutputRoute_); });
}

void RemoteControlTalk::updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& entries) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries) {
        // Case counts here, unlike in allowedRemoteControlDevice: "Car Kit" and "CAR KIT" are both
        // kept, and either one matches the route in any case.
        if (std::find(allowed_.begin(), allowed_.end(), entry.name) != allowed_.end()) continue;
        TLOG_INFO("[QAD] adding new unknown Bluetooth RC device: {}", entry.name);
        allowed_.push_back(entry.name);
    }
}

std::vector<std::string> RemoteControlTalk::allowedDevices() const {
    std::lock_guard lock(mutex_);
    return allowed_;
}

std::string RemoteControlTalk::currentOutputRoute() const {
    std::lock_guard lock(mutex_);
    return currentOutputRoute_;
}

// Takes mutex_ itself, and that mutex isn't recursive, so a caller must not hold it.
void RemoteControlTalk::setCurrentOutputRoute(std::string route) {
    std::lock_guard lock(mutex_);
    currentOutputRoute_ = std::move(route);
}

void RemoteControlTalk::onAudioRouteChanged() {
    std::string route = outputRoute_ ? outputRoute_() : std::string();
    // touchAudio stores the route it finds as well, so a later notice with that same name stops
    // here instead of forcing another start.
    if (route == currentOutputRoute()) return;
    TLOG_INFO("[QAD] onAudioRouteChanged: currentOutputRoute: {}", route);
    // Stored before the start, so key presses are judged by the new device at once and not just
    // after the delayed touchAudio.
    setCurrentOutputRoute(std::move(route));
    startRemoteControlEvents(true);
}

void RemoteControlTalk::onAudioInterruptionEnded(bool background) {
    TLOG_INFO("[QAD] onAudioInterruptionEnded Background: {}", background ? "Yes" : "No");
    setCurrentOutputRoute(outputRoute_ ? outputRoute_() : std::string());
}

// With a smart audio session the refresh is skipped but the route is still reread; the reading
// comes last so that it follows any refresh.
void RemoteControlTalk::touchAudio() {
    if (!Tovik::smartAudioSession() && touchAudio_) touchAudio_();
    setCurrentOutputRoute(outputRoute_ ? outputRoute_() : std::string());
}

}  // namespace tovik
