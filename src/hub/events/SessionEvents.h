/*
 * Defines the events that carry session progress and the received lists to their receivers. Each
 * constructor hands a type code to Event, and the static factories return shared pointers, so
 * several holders can keep one event. The milestone events take their flags at construction,
 * whereas ContactListEvent starts empty and is filled through setters. Values that can change
 * after construction sit in atomics or LockedField; the countdown's number is const instead.
 */
#pragma once

#include "hub/events/Event.h"

#include <nlohmann/json.hpp>

namespace tovik {

// The sign-in and sign-out milestones and the reconnect countdown. Flags are
// atomics; see Event for the threading rules.

class SignInStartedEvent : public Event {
public:
    // Public because make_shared constructs the object from outside the class; explicit keeps a
    // bare bool from converting into an event.
    explicit SignInStartedEvent(bool reconnecting) : Event(EVENT_SIGN_IN_STARTED), reconnecting_(reconnecting) {}
    static std::shared_ptr<SignInStartedEvent> initWithReconnecting(bool reconnecting) {
        return std::make_shared<SignInStartedEvent>(reconnecting);
    }
    bool reconnecting() const { return reconnecting_; }
    void setReconnecting(bool reconnecting) { reconnecting_ = reconnecting; }

private:
    std::atomic<bool> reconnecting_;
};

// Shares no base but Event with SignInStartedEvent, so a cast between the two fails. The flag
// isn't carried over from the start event: whoever creates this one passes it again.
class SignInCompletedEvent : public Event {
public:
    explicit SignInCompletedEvent(bool reconnecting) : Event(EVENT_SIGN_IN_COMPLETED), reconnecting_(reconnecting) {}
    static std::shared_ptr<SignInCompletedEvent> initWithReconnecting(bool reconnecting) {
        return std::make_shared<SignInCompletedEvent>(reconnecting);
    }
    bool reconnecting() const { return reconnecting_; }
    void setReconnecting(bool reconnecting) { reconnecting_ = reconnecting; }

private:
    std::atomic<bool> reconnecting_;
};

class SignOutStartedEvent : public Event {
public:
    explicit SignOutStartedEvent(bool reconnecting) : Event(EVENT_SIGN_OUT_STARTED), reconnecting_(reconnecting) {}
    static std::shared_ptr<SignOutStartedEvent> initWithReconnecting(bool reconnecting) {
        return std::make_shared<SignOutStartedEvent>(reconnecting);
    }
    bool reconnecting() const { return reconnecting_; }
    void setReconnecting(bool reconnecting) { reconnecting_ = reconnecting; }

private:
    std::atomic<bool> reconnecting_;
};

// A soft sign-out keeps the account ready to sign in again by itself.
class SignOutCompletedEvent : public Event {
public:
    // Both flags are plain bools, so swapped arguments still compile: initWithSoft(true, false) is
    // a soft sign-out without reconnecting.
    SignOutCompletedEvent(bool soft, bool reconnecting)
        : Event(EVENT_SIGN_OUT_COMPLETED), soft_(soft), reconnecting_(reconnecting) {}
    static std::shared_ptr<SignOutCompletedEvent> initWithSoft(bool soft, bool reconnecting) {
        return std::make_shared<SignOutCompletedEvent>(soft, reconnecting);
    }
    bool soft() const { return soft_; }
    void setSoft(bool soft) { soft_ = soft; }
    bool reconnecting() const { return reconnecting_; }
    void setReconnecting(bool reconnecting) { reconnecting_ = reconnecting; }

private:
    // Two separate atomics: each read is whole, but reading both is no joint snapshot while a
    // setter runs.
    std::atomic<bool> soft_;
    std::atomic<bool> reconnecting_;
};

// One tick of a countdown; 0 when it stops.
class CountDownEvent : public Event {
public:
    // The caller chooses the type code, unlike the milestones, so one class can serve countdowns
    // of different event types.
    CountDownEvent(int type, int secondsRemaining) : Event(type), secondsRemaining_(secondsRemaining) {}
    static std::shared_ptr<CountDownEvent> initWithType(int type, int secondsRemaining) {
        return std::make_shared<CountDownEvent>(type, secondsRemaining);
    }
    int secondsRemaining() const { return secondsRemaining_; }

private:
    // Const and without a setter, so it can be read from any thread without an atomic; the next
    // tick needs a new event.
    const int secondsRemaining_;
};

// The lists of a sign-in answer, of a contact-list re-get (regetting) or of a
// conversation-list re-get (timestampUpdated), as the login server sent them.
class ContactListEvent : public Event {
public:
    // Leaves every list unset, the timestamp 0 and both flags false; the factories rely on this
    // for what they skip.
    ContactListEvent() : Event(EVENT_CONTACT_LIST_RECEIVED) {}

    static std::shared_ptr<ContactListEvent> initWithContacts(nlohmann::json contacts, bool regetting);
    // The conversations are kept only when they are an array.
    static std::shared_ptr<ContactListEvent> initWithContacts(nlohmann::json contacts, nlohmann::json channels,
                                                              nlohmann::json moderatorOf, nlohmann::json supernodes,
                                                              const nlohmann::json& conversations,
                                                              int conversationsTimestamp, bool timestampUpdated);
    static std::shared_ptr<ContactListEvent> initWithConversations(const nlohmann::json& conversations,
                                                                   int timestamp);

    // Returns the caller's own value: edits to it don't reach the event until passed to
    // setContacts. Keep the result for several lookups rather than calling again for each.
    nlohmann::json contacts() const { return contacts_.get(); }
    void setContacts(nlohmann::json contacts) { contacts_.set(std::move(contacts)); }
    nlohmann::json channels() const { return channels_.get(); }
    void setChannels(nlohmann::json channels) { channels_.set(std::move(channels)); }
    nlohmann::json channelsModerating() const { return channelsModerating_.get(); }
    void setChannelsModerating(nlohmann::json channels) { channelsModerating_.set(std::move(channels)); }
    nlohmann::json supernodes() const { return supernodes_.get(); }
    void setSupernodes(nlohmann::json supernodes) { supernodes_.set(std::move(supernodes)); }
    // Null when none were given as an array.
    nlohmann::json conversations() const { return conversations_.get(); }
    // Stores whatever it is given. The array test is in the factories, so a direct caller has to
    // make it before calling.
    void setConversations(nlohmann::json conversations) { conversations_.set(std::move(conversations)); }
    // 0 both when no timestamp was set and when 0 was given; the value alone can't tell these
    // apart.
    int conversationsTimestamp() const { return conversationsTimestamp_; }
    void setConversationsTimestamp(int timestamp) { conversationsTimestamp_ = timestamp; }
    // True for every event from initWithConversations, the caller's choice in the full
    // initWithContacts, and false after the short one.
    bool timestampUpdated() const { return timestampUpdated_; }
    void setTimestampUpdated(bool updated) { timestampUpdated_ = updated; }
    bool regetting() const { return regetting_; }
    void setRegetting(bool regetting) { regetting_ = regetting; }

private:
    // Each list is set by a call of its own, so a reader running alongside the setters could see
    // new contacts with old channels. The factories avoid this by filling the event before they
    // return it.
    LockedField<nlohmann::json> contacts_;
    LockedField<nlohmann::json> channels_;
    LockedField<nlohmann::json> channelsModerating_;
    LockedField<nlohmann::json> supernodes_;
    LockedField<nlohmann::json> conversations_;
    std::atomic<int> conversationsTimestamp_{0};
    std::atomic<bool> timestampUpdated_{false};
    std::atomic<bool> regetting_{false};
};

}  // namespace tovik
