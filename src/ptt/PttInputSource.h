/*
 * Gives push-to-talk inputs and forced releases fixed texts, returned by static constexpr
 * functions as pointers to string literals, so no object is needed and the pointers stay valid for
 * the whole run. The Bluetooth LE code, for example, passes bluetoothLe() with its presses,
 * releases and toggles.
 */
#pragma once

namespace tovik {

// The texts by which the push-to-talk inputs and forced releases name themselves
// to the controller. Only logged, never compared.
class PttInputSource {
public:
    static constexpr const char* screenButton() { return "screen button"; }
    static constexpr const char* volumeButton() { return "volume button"; }
    static constexpr const char* volumeDownKey() { return "volume down key"; }
    static constexpr const char* rcPlay() { return "rc play"; }
    static constexpr const char* rcStop() { return "rc stop"; }
    static constexpr const char* rcPause() { return "rc pause"; }
    static constexpr const char* rcPlayPause() { return "rc playpause"; }
    static constexpr const char* magicTap() { return "accessibilityPerformMagicTap"; }
    static constexpr const char* bluetoothLe() { return "bluetooth le"; }
    // WatchKitManager passes this text as a literal of its own, so a change here does not reach
    // the watch's presses and releases.
    static constexpr const char* watch() { return "watch"; }
    // Forced releases.
    static constexpr const char* callConnected() { return "call connected"; }
    static constexpr const char* contactChanged() { return "activateContact contact changed"; }
    static constexpr const char* goingBackground() { return "going background, TCP off"; }
    static constexpr const char* switchingOffline() { return "switching offline"; }
    static constexpr const char* signedInElsewhere() { return "signed in elsewhere"; }
    static constexpr const char* muted() { return "muted"; }
};

}  // namespace tovik
