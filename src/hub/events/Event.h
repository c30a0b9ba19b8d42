#pragma once

#include <memory>

namespace tovik {

// Event numbers of the event bus.
enum EventType : int {
    EVENT_THEME_CHANGE = 79,
    EVENT_QOS_UPDATE = 116,
};

// One event on the bus: its type, and what a subclass carries.
class Event {
public:
    explicit Event(int type) : type_(type) {}
    virtual ~Event() = default;
    int type() const { return type_; }

private:
    int type_;
};

// A receiver of the hub's events; called on the main thread.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onEvent(const std::shared_ptr<const Event>& event) = 0;
};

}  // namespace tovik
