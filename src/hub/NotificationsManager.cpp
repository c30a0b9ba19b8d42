/*
 * Keeps the pending notifications in a locking list and refuses nulls and duplicates on the way
 * in. Most calls are a single list operation; both add() forms hold the list's lock over check and
 * insertion, or two threads adding equal notifications could both pass the check.
 */
#include "hub/NotificationsManager.h"

namespace tovik {

bool NotificationsManager::add(const Notification& notification) {
    // The list's methods take this lock again on the same thread, so it has to stay re-entrant.
    std::scoped_lock lock(list_);
    if (!notification || list_.contains(notification)) return false;
    return list_.add(notification);
}

bool NotificationsManager::add(const Notification& notification, const Comparator<Notification>& compare) {
    std::scoped_lock lock(list_);
    if (!notification || list_.contains(notification)) return false;
    return list_.addSorted(notification, compare);
}

bool NotificationsManager::remove(const Notification& notification) {
    list_.remove(notification);
    return true;
}

NotificationsManager::Notification NotificationsManager::get(int64_t index) const { return list_.get(index); }

int64_t NotificationsManager::count() const { return list_.size(); }

int64_t NotificationsManager::countWithType(int notificationType) const {
    int64_t count = 0;
    for (const auto& notification : list_.getArray()) {
        if (notification->notificationType() == notificationType) ++count;
    }
    return count;
}

void NotificationsManager::reset() { list_.reset(); }

void NotificationsManager::removeObjectsInArray(const std::vector<Notification>& notifications) {
    list_.removeObjectsInArray(notifications);
}

std::vector<NotificationsManager::Notification> NotificationsManager::list() const { return list_.getArray(); }

// The checks of add() are not made here; countWithType() dereferences each element, so pass no
// nulls.
void NotificationsManager::setList(const std::vector<Notification>& notifications) { list_.setVector(notifications); }

}  // namespace tovik
