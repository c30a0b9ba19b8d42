/*
 * Keeps observers under rising ids and hands each post to those whose name matches exactly, on the
 * caller's thread.
 */
#include "kit/ui/NotificationCenter.h"

#include <vector>

namespace tovik::kit::ui {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so code that runs during static destruction can still use it.
    static auto* center = new NotificationCenter();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name, Observer observer) {
    std::lock_guard lock(mutex_);
    const ObserverId id = nextId_++;
    observers_.emplace(id, Entry{name, std::move(observer)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void NotificationCenter::post(const std::string& name, std::any payload) {
    // Copied under the lock and called after it: the mutex is not recursive, so an observer
    // calling addObserver() would otherwise deadlock.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : observers_)
            if (entry.name == name) observers.push_back(entry.observer);
    }
    const Notification notification{name, std::move(payload)};
    for (const Observer& observer : observers) observer(notification);
}

}  // namespace tovik::kit::ui
