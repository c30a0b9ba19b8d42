#include "kit/notify/LocalNotifications.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ShownNotices.h"

namespace tovik::kit::notify {

namespace {

struct Scheduled {
    LocalNotification notification;
    uint64_t order;
    Clock::TimerId timer;
};

struct Centre {
    std::mutex mutex;
    uint64_t lastId = 0;
    uint64_t lastOrder = 0;
    std::map<uint64_t, Scheduled> scheduled;  // by id
    std::vector<LocalNotification> delivered;
    LocalNotifications::Handler handler;
};

Centre& centre() {
    static auto* instance = new Centre();  // lives for the process
    return *instance;
}

void hand(const LocalNotification& notification, bool tapped) {
    LocalNotifications::Handler handler;
    {
        std::lock_guard lock(centre().mutex);
        handler = centre().handler;
    }
    if (!handler) return;
    DispatchQueue::main()->async([handler, notification, tapped] { handler(notification, tapped); });
}

void deliver(const LocalNotification& notification) {
    {
        std::lock_guard lock(centre().mutex);
        centre().delivered.push_back(notification);
    }
    const nlohmann::json shown = {{"notificationId", notification.id},
                                  {"alertBody", notification.alertBody},
                                  {"soundName", notification.soundName},
                                  {"userInfo", notification.userInfo}};
    DispatchQueue::main()->async(
        [shown] { ui::NotificationCenter::defaultCenter().post(ui::kLocalNotificationShownNotice, shown); });
    hand(notification, false);
}

// Arms the timer of a scheduled notification; the caller holds the lock.
void arm(Centre& c, uint64_t id) {
    Scheduled& entry = c.scheduled.at(id);
    const double delay = std::max(0.0, entry.notification.fireDate.value_or(Clock::now()) - Clock::now());
    entry.timer = Clock::scheduleAfter(delay, [id] {
        LocalNotification fired;
        {
            Centre& c = centre();
            std::lock_guard lock(c.mutex);
            auto found = c.scheduled.find(id);
            if (found == c.scheduled.end()) return;
            fired = found->second.notification;
            if (fired.repeatInterval > 0) {
                found->second.notification.fireDate = fired.fireDate.value_or(Clock::now()) + fired.repeatInterval;
                arm(c, id);
            } else {
                c.scheduled.erase(found);
            }
        }
        deliver(fired);
    });
}

}  // namespace

uint64_t LocalNotifications::presentLocalNotificationNow(LocalNotification notification) {
    {
        std::lock_guard lock(centre().mutex);
        notification.id = ++centre().lastId;
    }
    deliver(notification);
    return notification.id;
}

uint64_t LocalNotifications::scheduleLocalNotification(LocalNotification notification) {
    Centre& c = centre();
    std::lock_guard lock(c.mutex);
    notification.id = ++c.lastId;
    if (!notification.fireDate) notification.fireDate = Clock::now();
    const uint64_t id = notification.id;
    c.scheduled.emplace(id, Scheduled{std::move(notification), ++c.lastOrder, 0});
    arm(c, id);
    return id;
}

std::vector<LocalNotification> LocalNotifications::scheduledLocalNotifications() {
    std::vector<std::pair<std::pair<double, uint64_t>, LocalNotification>> sorted;
    {
        std::lock_guard lock(centre().mutex);
        for (const auto& [id, entry] : centre().scheduled)
            sorted.push_back({{entry.notification.fireDate.value_or(0), entry.order}, entry.notification});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LocalNotification> list;
    for (auto& [key, notification] : sorted) list.push_back(std::move(notification));
    return list;
}

// The timers are cancelled after the lock is released: a timer firing meanwhile
// waits for the lock, then finds its notification gone.
void LocalNotifications::cancelLocalNotification(uint64_t id) {
    Clock::TimerId timer;
    {
        std::lock_guard lock(centre().mutex);
        auto found = centre().scheduled.find(id);
        if (found == centre().scheduled.end()) return;
        timer = found->second.timer;
        centre().scheduled.erase(found);
    }
    Clock::cancel(timer);
}

void LocalNotifications::cancelAllLocalNotifications() {
    std::vector<Clock::TimerId> timers;
    {
        std::lock_guard lock(centre().mutex);
        for (const auto& [id, entry] : centre().scheduled) timers.push_back(entry.timer);
        centre().scheduled.clear();
    }
    for (auto timer : timers) Clock::cancel(timer);
}

void LocalNotifications::setHandler(Handler handler) {
    std::lock_guard lock(centre().mutex);
    centre().handler = std::move(handler);
}

void LocalNotifications::tap(const LocalNotification& notification) { hand(notification, true); }

std::vector<LocalNotification> LocalNotifications::delivered() {
    std::lock_guard lock(centre().mutex);
    return centre().delivered;
}

void LocalNotifications::clearDelivered() {
    std::lock_guard lock(centre().mutex);
    centre().delivered.clear();
}

}  // namespace tovik::kit::notify
