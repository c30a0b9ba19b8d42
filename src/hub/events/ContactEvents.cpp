/*
 * Answers whether a contact change concerns given contacts or kinds of contact, by linear search
 * through the event's fixed set and, for kinds, by one scan whose result is kept in flags.
 */
#include "hub/events/ContactEvents.h"

#include "contacts/Contact.h"
#include "foundation/ContainerElement.h"

#include <algorithm>

namespace tovik {

bool ContactChangeEvent::containsContact(const std::shared_ptr<Contact>& contact) const {
    if (contact == nullptr) return false;
    return std::any_of(contactsSet_.begin(), contactsSet_.end(), [&](const std::shared_ptr<Contact>& held) {
        return ElementTraits<std::shared_ptr<Contact>>::equal(held, contact);
    });
}

bool ContactChangeEvent::containsAnyContact(const Contacts& contacts) const {
    return std::any_of(contacts.begin(), contacts.end(),
                       [this](const std::shared_ptr<Contact>& contact) { return containsContact(contact); });
}

bool ContactChangeEvent::containsContactType(int contactType) const {
    if (!scannedForContactTypes_) {
        for (const auto& contact : contactsSet_) {
            if (contact == nullptr) continue;
            // Everything that is not a user counts as a channel.
            if (contact->cType() == ContactTypeUser)
                userChanged_ = true;
            else
                channelChanged_ = true;
            // Both flags are set, so further contacts cannot change the answer.
            if (userChanged_ && channelChanged_) break;
        }
        // Set last, so that the flags are complete once this reads true.
        scannedForContactTypes_ = true;
    }
    return contactType == ContactTypeUser ? userChanged_ : channelChanged_;
}

}  // namespace tovik
