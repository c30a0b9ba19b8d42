#pragma once

namespace tovik::kit::ui {

// Names of the notices posted to NotificationCenter::defaultCenter(), on the main
// thread, whenever the user is shown something beside the screens, for whoever
// reports what the user sees (the control). Each payload is a nlohmann::json object.
//
// A ButtonAlert came up: {"title", "message", "buttons": [their titles]}.
inline constexpr const char* kAlertShownNotice = "kit.ui.alertShown";
// A local notification was presented or fired: {"notificationId", "alertBody",
// "soundName", "userInfo"}. No payload has an "id": the control writes them as
// event lines, and there an "id" names a reply.
inline constexpr const char* kLocalNotificationShownNotice = "kit.notify.shown";

}  // namespace tovik::kit::ui
