#pragma once

#include "contacts/ContactSignerLookup.h"

#include <memory>
#include <mutex>

namespace tovik {

class ContactList;

// The contact list the hub holds, shared between the hub and its contact-signer
// lookup so that the lookup stays sound after the hub is gone. Any thread.
class HubContactList {
public:
    // The list held, made first when there is none from the active account's
    // stored list.
    std::shared_ptr<ContactList> getOrMake();
    // The list held, or nullptr.
    std::shared_ptr<ContactList> held() const;
    // Lets go of the list held; the next getOrMake() builds it again.
    void drop();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ContactList> list_;
};

// Signers as the hub's contact list knows them, read from the list held at each
// call: a later list serves later packets. Without a list nobody signs.
class HubSignerLookup : public ContactSignerLookup {
public:
    explicit HubSignerLookup(std::shared_ptr<const HubContactList> contacts) : contacts_(std::move(contacts)) {}

    std::optional<Signer> getContact(const std::string& name, int contactType) const override;
    std::optional<Signer> getTrendingChannel(const std::string& name) const override;

private:
    const std::shared_ptr<const HubContactList> contacts_;
};

}  // namespace tovik
