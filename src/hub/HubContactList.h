#pragma once

#include "wire/ContactSignerLookup.h"

#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class ContactList;

// The contact list the hub holds, shared between the hub and its contact-signer
// lookup so that the lookup stays sound after the hub is gone. Any thread.
class HubContactList {
public:
    // The list held, or nullptr.
    std::shared_ptr<ContactList> held() const;
    // Lets go of the list held: the next use builds it again from its stored form.
    void drop();
    // The list held when it was made from the store entry of that name, else nullptr.
    std::shared_ptr<ContactList> heldFor(const std::string& storeName) const;
    // Holds the list made from the store entry of that name from now on.
    void replace(std::shared_ptr<ContactList> list, std::string storeName);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ContactList> list_;
    std::string storeName_;
};

// Signers as the hub's contact list knows them, read from the list held at each
// call: a later list serves later packets. Only the active account's list
// counts: a list held from another account, or none, lets nobody sign.
class HubSignerLookup : public ContactSignerLookup {
public:
    explicit HubSignerLookup(std::shared_ptr<const HubContactList> contacts) : contacts_(std::move(contacts)) {}

    std::optional<Signer> getContact(const std::string& name, int contactType) const override;
    std::optional<Signer> getTrendingChannel(const std::string& name) const override;

private:
    std::shared_ptr<ContactList> currentList() const;

    const std::shared_ptr<const HubContactList> contacts_;
};

}  // namespace tovik
