#pragma once

#include "hub/events/Event.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tovik {

class Contact;

// Searches, user queries and contact changes. Lists and dictionaries are
// LockedFields, flags atomics; see Event for the threading rules.

// The contacts a user search (EVENT_CONTACT_SEARCH_COMPLETED) or a channel search
// (EVENT_CHANNEL_SEARCH_COMPLETED) found.
class SearchResultEvent : public Event {
public:
    using Contacts = std::vector<std::shared_ptr<Contact>>;

    SearchResultEvent(Contacts contacts, bool searchContact)
        : Event(searchContact ? EVENT_CONTACT_SEARCH_COMPLETED : EVENT_CHANNEL_SEARCH_COMPLETED),
          contacts_(std::move(contacts)) {}
    static std::shared_ptr<SearchResultEvent> initWithContacts(Contacts contacts, bool searchContact) {
        return std::make_shared<SearchResultEvent>(std::move(contacts), searchContact);
    }
    Contacts contacts() const { return contacts_.get(); }
    void setContacts(Contacts contacts) { contacts_.set(std::move(contacts)); }

private:
    LockedField<Contacts> contacts_;
};

// The answer of a login-server query, as a dictionary, for the given event type.
template <int eventType>
class ResultsEvent : public Event {
public:
    explicit ResultsEvent(nlohmann::json results) : Event(eventType), results_(std::move(results)) {}
    nlohmann::json results() const { return results_.get(); }
    void setResults(nlohmann::json results) { results_.set(std::move(results)); }

private:
    LockedField<nlohmann::json> results_;
};

// The answer of the find-users request with that id (0 when it named none), so that
// several askers at once each take their own answer.
class FindUsersResultEvent : public ResultsEvent<EVENT_FIND_USERS_COMPLETED> {
public:
    explicit FindUsersResultEvent(nlohmann::json results, int64_t requestId = 0)
        : ResultsEvent(std::move(results)), requestId_(requestId) {}
    static std::shared_ptr<FindUsersResultEvent> initWithResults(nlohmann::json results, int64_t requestId = 0) {
        return std::make_shared<FindUsersResultEvent>(std::move(results), requestId);
    }
    int64_t requestId() const { return requestId_; }

private:
    const int64_t requestId_;
};

class UserInfoEvent : public ResultsEvent<EVENT_USER_INFO_RECEIVED> {
public:
    using ResultsEvent::ResultsEvent;
    static std::shared_ptr<UserInfoEvent> initWithResults(nlohmann::json results) {
        return std::make_shared<UserInfoEvent>(std::move(results));
    }
};

// Contacts that changed, coalesced into one event (each contact once). Which kinds
// of contact it holds is worked out on the first question and kept; the listeners
// that ask run on the main thread, one at a time.
class ContactChangeEvent : public Event {
public:
    using Contacts = std::vector<std::shared_ptr<Contact>>;

    ContactChangeEvent(Contacts contactsSet, bool statusChanged)
        : Event(EVENT_CONTACTS_CHANGED), contactsSet_(std::move(contactsSet)), statusChange_(statusChanged) {}
    static std::shared_ptr<ContactChangeEvent> initWithContactSet(Contacts contactsSet, bool statusChanged) {
        return std::make_shared<ContactChangeEvent>(std::move(contactsSet), statusChanged);
    }
    static std::shared_ptr<ContactChangeEvent> initWithContactSet(Contacts contactsSet) {
        return initWithContactSet(std::move(contactsSet), false);
    }

    // NO for a null contact.
    bool containsContact(const std::shared_ptr<Contact>& contact) const;
    bool containsAnyContact(const Contacts& contacts) const;
    // For ContactTypeUser whether a user changed, for any other kind whether
    // anything else (a channel, group or conversation) did.
    bool containsContactType(int contactType) const;

    const Contacts& contactsSet() const { return contactsSet_; }
    bool statusChange() const { return statusChange_; }
    bool userChanged() const { return userChanged_; }
    void setUserChanged(bool changed) { userChanged_ = changed; }
    bool channelChanged() const { return channelChanged_; }
    void setChannelChanged(bool changed) { channelChanged_ = changed; }
    bool scannedForContactTypes() const { return scannedForContactTypes_; }
    void setScannedForContactTypes(bool scanned) { scannedForContactTypes_ = scanned; }

private:
    const Contacts contactsSet_;
    const bool statusChange_;
    // Worked out by the first containsContactType.
    mutable std::atomic<bool> userChanged_{false};
    mutable std::atomic<bool> channelChanged_{false};
    mutable std::atomic<bool> scannedForContactTypes_{false};
};

}  // namespace tovik
