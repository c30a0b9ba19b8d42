#pragma once

#include "foundation/ContainerElement.h"
#include "hub/events/Event.h"

#include <cstddef>
#include <string>

namespace tovik {

// An entry of the hub's notification list (EVENT_NOTIFICATION); the kind tells
// which. For logs it prints nothing.
class NotificationEvent : public Event {
public:
    enum NotificationType : int { NOTIFICATION_CONTACT_REQUEST = 0 };

    explicit NotificationEvent(int notificationType)
        : Event(EVENT_NOTIFICATION), notificationType_(notificationType) {}
    static std::shared_ptr<NotificationEvent> initWithType(int notificationType) {
        return std::make_shared<NotificationEvent>(notificationType);
    }
    std::string toString() const override { return std::string(); }
    using Event::toString;

    int notificationType() const { return notificationType_; }
    void setNotificationType(int notificationType) { notificationType_ = notificationType; }

    // Which stored notifications count as one: a plain notification is equal only
    // to itself.
    virtual bool isEqual(const Event& other) const { return this == &other; }
    bool operator==(const NotificationEvent& other) const { return isEqual(other); }

private:
    std::atomic<int> notificationType_;
};

// A contact request from one user. Two requests from names that differ only in
// case are equal; the comparator puts the newest dated requests first, then the
// undated ones, each time's requests by name.
class ContactRequestNotificationEvent : public NotificationEvent {
public:
    using CompareBlock = Comparator<std::shared_ptr<NotificationEvent>>;

    // A request without a name keeps neither name nor time.
    ContactRequestNotificationEvent(std::string name, double time);
    static std::shared_ptr<ContactRequestNotificationEvent> initWithName(std::string name, double time) {
        return std::make_shared<ContactRequestNotificationEvent>(std::move(name), time);
    }
    // The one shared order of the notification list. Anything other than a contact
    // request orders after every request, the same as any other such.
    static const CompareBlock& getCompareBlock();

    std::string toString() const override { return contactName_; }
    using Event::toString;

    const std::string& contactName() const { return contactName_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The request time as received.
    double time() const { return time_; }
    void setTime(double time) { time_ = time; }
    float longitude() const { return longitude_; }
    void setLongitude(float longitude) { longitude_ = longitude; }
    float latitude() const { return latitude_; }
    void setLatitude(float latitude) { latitude_ = latitude; }

    bool isEqual(const Event& other) const override;
    bool operator==(const ContactRequestNotificationEvent& other) const { return isEqual(other); }
    // Agrees with isEqual: the hash of the case-folded name.
    std::size_t hash() const;

private:
    const std::string contactName_;
    std::atomic<int> tag_{0};
    std::atomic<double> time_{0};
    std::atomic<float> longitude_{0};
    std::atomic<float> latitude_{0};
};

}  // namespace tovik
