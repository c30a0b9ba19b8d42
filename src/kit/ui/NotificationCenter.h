#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tovik::kit::ui {

// A notification: its name and whatever payload the poster gives (a JSON value, an
// object, or nothing).
struct Notification {
    std::string name;
    std::any payload;
};

// Named notifications from any part of the system to whoever observes that name.
// post() delivers on the posting thread, to the observers of the name in the order
// they were added, outside the centre's lock, so an observer may add or remove
// observers or post again. An observer removed while a post is under way may still
// get that one notification. All operations may be called from any thread.
class NotificationCenter {
public:
    using ObserverId = std::uint64_t;
    using Observer = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    ObserverId addObserver(const std::string& name, Observer observer);
    void removeObserver(ObserverId id);
    void post(const std::string& name, std::any payload = {});

private:
    struct Entry {
        std::string name;
        Observer observer;
    };
    std::mutex mutex_;
    std::map<ObserverId, Entry> observers_;
    ObserverId nextId_ = 1;
};

}  // namespace tovik::kit::ui
