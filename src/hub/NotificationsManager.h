#pragma once

#include "foundation/Vector.h"
#include "hub/events/NotificationEvents.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

// The notifications waiting for the user's answer (contact requests), without
// duplicates. Each operation runs under the list's own lock; a caller that checks
// and then changes holds the manager's lock (lock()/unlock()) around both, always
// before the list's, never the other way round. Any thread.
class NotificationsManager {
public:
    using Notification = std::shared_ptr<NotificationEvent>;

    NotificationsManager() = default;
    NotificationsManager(const NotificationsManager&) = delete;
    NotificationsManager& operator=(const NotificationsManager&) = delete;

    void lock() const { lock_.lock(); }
    void unlock() const { lock_.unlock(); }

    // Appends the notification unless an equal one is stored; YES when appended.
    bool add(const Notification& notification);
    // As add(), but inserted where the comparator's binary search puts it: after
    // the elements ordering before it, before the first one ordering the same.
    bool add(const Notification& notification, const Comparator<Notification>& compare);
    // Removes every stored notification equal to it; always YES.
    bool remove(const Notification& notification);
    // The notification at the index, or nullptr outside the list.
    Notification get(int64_t index) const;
    int64_t count() const;
    int64_t countWithType(int notificationType) const;
    void reset();
    void removeObjectsInArray(const std::vector<Notification>& notifications);
    std::vector<Notification> list() const;
    void setList(const std::vector<Notification>& notifications);

private:
    mutable std::recursive_mutex lock_;
    Vector<Notification> list_;
};

}  // namespace tovik
