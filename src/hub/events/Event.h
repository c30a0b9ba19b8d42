#pragma once

#include <any>
#include <memory>
#include <utility>

namespace tovik {

// Event numbers of the event bus.
enum EventType : int {
    // The user's own online status changed.
    EVENT_ONLINE_STATUS_CHANGED = 24,
    EVENT_THEME_CHANGE = 79,
    EVENT_QOS_UPDATE = 116,
    // A picture was generated or downloaded into the image cache; the data is the
    // conversation it belongs to.
    EVENT_CACHED_IMAGE_AVAILABLE = 126,
};

// One event on the bus: its type, its data (empty when none; a contact travels as
// std::shared_ptr<Contact>), and what a subclass carries.
class Event {
public:
    explicit Event(int type) : type_(type) {}
    Event(int type, std::any data) : type_(type), data_(std::move(data)) {}
    virtual ~Event() = default;
    static std::shared_ptr<const Event> initWithType(int type, std::any data) {
        return std::make_shared<Event>(type, std::move(data));
    }
    int type() const { return type_; }
    const std::any& data() const { return data_; }

private:
    int type_;
    std::any data_;
};

// A receiver of the hub's events; called on the main thread.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onEvent(const std::shared_ptr<const Event>& event) = 0;
};

}  // namespace tovik
