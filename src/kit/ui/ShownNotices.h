#pragma once

namespace tovik::kit::ui {

// Names of the notices posted to NotificationCenter::defaultCenter(), on the main
// thread, whenever the user is shown something beside the screens, for whoever
// reports what the user sees (the control). Each payload is a nlohmann::json object.
//
// A ButtonAlert came up: {"title", "message", "buttons": [their titles]}.
inline constexpr const char* kAlertShownNotice = "kit.ui.alertShown";
// A local notification was presented or fired: {"id", "alertBody", "soundName",
// "userInfo"}.
inline constexpr const char* kLocalNotificationShownNotice = "kit.notify.shown";

}  // namespace tovik::kit::ui
