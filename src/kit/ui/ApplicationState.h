#pragma once

namespace tovik::kit::ui {

// Whether the application is in front and takes events. A change goes through the
// states between and posts each step's notice on the default notification centre:
// leaving Active posts kWillResignActiveNotification, reaching Background
// kDidEnterBackgroundNotification, leaving Background kWillEnterForegroundNotification,
// reaching Active kDidBecomeActiveNotification. Main thread only.
class ApplicationState {
public:
    static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActive";
    static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
    static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForeground";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
    // Posted by the lifecycle when memory runs short and when the process ends.
    static constexpr const char* kDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";
    static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";
    // Posted when the system clock is set.
    static constexpr const char* kSignificantTimeChangeNotification = "ApplicationSignificantTimeChange";
    enum class State { Active = 0, Inactive = 1, Background = 2 };

    static State state();
    static void setState(State state);

    // Touches of the whole application are dropped from a begin to its end (nested
    // begins need as many ends): a touch that starts meanwhile reaches nothing.
    static void beginIgnoringInteractionEvents();
    static void endIgnoringInteractionEvents();
    static bool isIgnoringInteractionEvents();
};

}  // namespace tovik::kit::ui
