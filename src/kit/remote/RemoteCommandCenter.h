#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tovik::kit {

// The media commands of headsets, Bluetooth audio devices and the desktop's media
// keys. Targets registered for a command run on the main run loop when the
// command arrives, in the order they were added; a command that is not enabled
// still reaches its targets (as play does, which the application never enables).
// The desktop build has no media-key source of its own: press() delivers a
// command, as a device would. Safe from any thread.
class RemoteCommandCenter {
public:
    enum class Command { Previous, Next, TogglePlayPause, Play, Pause, Stop };
    using Target = std::function<void()>;

    static RemoteCommandCenter& shared();

    void setEnabled(Command command, bool enabled);
    bool isEnabled(Command command) const;
    void addTarget(Command command, Target target);
    // Hands the command to its targets on the main run loop.
    void press(Command command);
    // Drops every target and switch (tests, which share the process's centre).
    void reset();

private:
    mutable std::mutex mutex_;
    std::map<Command, bool> enabled_;
    std::map<Command, std::vector<Target>> targets_;
};

// The older responder path of remote-control events: an event of the
// remote-control type carries one of the subtypes below.
struct RemoteControlEvent {
    static constexpr int kTypeRemoteControl = 2;
    enum Subtype : int {
        Play = 100,
        Pause = 101,
        Stop = 102,
        TogglePlayPause = 103,
        NextTrack = 104,
        PreviousTrack = 105,
    };
    int type = kTypeRemoteControl;
    int subtype = 0;
};

}  // namespace tovik::kit
