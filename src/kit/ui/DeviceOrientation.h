#pragma once

namespace tovik::kit::ui {

// How the person holds the device, by the values the screens compare (0 unknown,
// 1 portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 face up,
// 6 face down). A change posts kDidChangeNotification with the new value (an int)
// on the default notification centre. A desktop is held upright. Main thread only.
class DeviceOrientation {
public:
    static constexpr const char* kDidChangeNotification = "DeviceOrientationDidChange";
    static constexpr int kUnknown = 0;
    static constexpr int kPortrait = 1;
    static constexpr int kFaceDown = 6;

    static int orientation();
    // Values outside 0 to 6 are ignored.
    static void setOrientation(int orientation);
};

}  // namespace tovik::kit::ui
