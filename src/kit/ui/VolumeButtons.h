#pragma once

namespace tovik::kit::ui {

// The hardware volume keys (in the window: Page Up and Page Down). A press of
// volume-up is reported, as kUpPressedNotification, only while the interception is
// on (a screen takes the key over while it shows; otherwise the key only changes the
// volume). Presses and releases of volume-down are always reported
// (kDownPressedNotification, kDownReleasedNotification), as the application uses
// that key as its talk button. Notices go to the default notification centre on
// the calling thread. Any thread.
class VolumeButtons {
public:
    static constexpr const char* kUpPressedNotification = "VolumeUpPressed";
    static constexpr const char* kDownPressedNotification = "VolumeDownPressed";
    static constexpr const char* kDownReleasedNotification = "VolumeDownReleased";
    enum class Key { Up, Down };

    static void setIntercepting(bool intercepting);
    static bool isIntercepting();

    static void press(Key key);
    static void release(Key key);
};

}  // namespace tovik::kit::ui
