#pragma once

#include "kit/remote/RemoteCommandCenter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class BlueToothAllowedRcEntry;

// Where the keys' presses go: the push-to-talk button with the source's name, and
// the recents cycling.
class RemoteControlTarget {
public:
    virtual ~RemoteControlTarget() = default;
    virtual void onPttDown(const std::string& source) = 0;
    virtual void onPttUp(const std::string& source) = 0;
    virtual void onPttToggle(const std::string& source) = 0;
    virtual void remoteControlNext() = 0;
    virtual void remoteControlPrevious() = 0;
};

// The application's target: the delegate's push-to-talk entry points, and the
// hub's visual events for the next and previous recent contact.
class AppRemoteControlTarget : public RemoteControlTarget {
public:
    void onPttDown(const std::string& source) override;
    void onPttUp(const std::string& source) override;
    void onPttToggle(const std::string& source) override;
    void remoteControlNext() override;
    void remoteControlPrevious() override;
};

// Headset, Bluetooth and media keys, the accessibility magic tap and the volume
// keys as the push-to-talk button and the recents cycling. Play, pause and stop
// act only while the audio goes to a device on the allowed list (names compared
// ignoring case); toggle, next and previous act whenever remote control is on in
// the configuration; the magic tap always toggles. The responder path also needs
// an active contact. The allowed list starts with the built-in devices and only
// grows. Main thread, but for the allowed list, which locks itself.
class RemoteControlTalk : public std::enable_shared_from_this<RemoteControlTalk> {
public:
    // The devices allowed from the start, from the resources' "RemoteControlDevices.json".
    static std::vector<std::string> builtInAllowedDevices();
    static constexpr double kTouchAudioDelaySeconds = 0.3;
    using RouteSource = std::function<std::string()>;
    using ContactCheck = std::function<bool()>;

    // outputRoute: the audio session's output name; hasActiveContact: whether the
    // hub has an active contact; touchAudio: refreshes the audio session.
    RemoteControlTalk(std::shared_ptr<RemoteControlTarget> target, RouteSource outputRoute, ContactCheck hasActiveContact,
                      std::function<void()> touchAudio);

    // Takes the keys when forced or not yet taken: registers the command centre's
    // targets once, and refreshes the audio 0.3 s later.
    void startRemoteControlEvents(bool force);
    void stopRemoteControlEvents();
    bool remoteControlEvents() const { return remoteControlEvents_; }
    bool registerForRemoteControlNew();
    // The responder path.
    void remoteControlReceivedWithEvent(const kit::RemoteControlEvent& event);

    void ccPlay();
    void ccPause();
    void ccStop();
    void ccPlayPause();
    void ccNext();
    void ccPrevious();
    // Always handled (YES).
    bool accessibilityPerformMagicTap();
    // The volume keys' press and release, when they act as the button.
    void onPttDownVB();
    void onPttUpVB();

    bool allowedRemoteControlDevice() const;
    void updateBluetoothRemoteControlAllowedList(const std::vector<BlueToothAllowedRcEntry>& entries);
    std::vector<std::string> allowedDevices() const;

    std::string currentOutputRoute() const;
    void onAudioRouteChanged();
    void onAudioInterruptionEnded(bool background);
    void touchAudio();

private:
    bool enabled() const;
    void setCurrentOutputRoute(std::string route);

    const std::shared_ptr<RemoteControlTarget> target_;
    const RouteSource outputRoute_;
    const ContactCheck hasActiveContact_;
    const std::function<void()> touchAudio_;
    std::atomic<bool> remoteControlEvents_{false};
    std::atomic<bool> ccRegistered_{false};
    mutable std::mutex mutex_;
    std::string currentOutputRoute_;  // under mutex_
    std::vector<std::string> allowed_ = builtInAllowedDevices();  // under mutex_
};

}  // namespace tovik
