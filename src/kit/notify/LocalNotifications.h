#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::notify {

// One local notification: its text, the sound to play with it (a file name, empty
// for none), what its poster wants back when it is delivered or tapped, and for a
// scheduled one when it fires (seconds since 1970) and how often it repeats
// (seconds; 0 for once).
struct LocalNotification {
    uint64_t id = 0;  // given when posted or scheduled
    std::string alertBody;
    std::string soundName;
    nlohmann::json userInfo = nlohmann::json::object();
    std::optional<double> fireDate;
    double repeatInterval = 0;
};

// The device's local notifications. A notification presented now is delivered at
// once; a scheduled one when its fire date comes on kit::Clock, and again every
// repeat interval until it is cancelled. Deliveries and taps reach the handler on
// the main queue. The device has no notification centre, so every posted
// notification is also kept in order for tests, which read and tap them and fire
// the scheduled ones by advancing the manual clock. Any thread.
class LocalNotifications {
public:
    // tapped: the user opened it; else it arrived while the application ran.
    using Handler = std::function<void(const LocalNotification& notification, bool tapped)>;

    static uint64_t presentLocalNotificationNow(LocalNotification notification);
    static uint64_t scheduleLocalNotification(LocalNotification notification);
    // The scheduled ones, by fire date (then by the order they were scheduled).
    static std::vector<LocalNotification> scheduledLocalNotifications();
    static void cancelLocalNotification(uint64_t id);
    static void cancelAllLocalNotifications();

    static void setHandler(Handler handler);
    // The user taps a delivered notification: the handler hears it as tapped.
    static void tap(const LocalNotification& notification);

    // Every notification presented or fired so far, oldest first.
    static std::vector<LocalNotification> delivered();
    static void clearDelivered();

    LocalNotifications() = delete;
};

}  // namespace tovik::kit::notify
