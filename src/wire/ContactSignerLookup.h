#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tovik {

class RsaKeyPublic;

// What the packet parser needs of the hub's contact list to check a contact's
// signature: ContactList::getContact(name, contactType) and getTrendingChannel(name),
// each with the found contact's public key. The hub installs its current contact list;
// without one no packet counts as contact-signed. Callable from any thread.
class ContactSignerLookup {
public:
    struct Signer {
        std::string description;                 // the contact as log lines name it
        std::shared_ptr<RsaKeyPublic> publicKey;  // nullptr when the contact has none
    };

    virtual ~ContactSignerLookup() = default;
    // contactType: 0 user, 1 channel, 3 group channel.
    virtual std::optional<Signer> getContact(const std::string& name, int contactType) const = 0;
    virtual std::optional<Signer> getTrendingChannel(const std::string& name) const = 0;

    // Replaces the process-wide lookup (nullptr removes it).
    static void install(std::shared_ptr<ContactSignerLookup> lookup) { kit::ProcessSlot<ContactSignerLookup>::set(std::move(lookup)); }
    // Removes the lookup only while it is the one installed.
    static void uninstall(const ContactSignerLookup* lookup) { kit::ProcessSlot<ContactSignerLookup>::clearIf(lookup); }
    static std::shared_ptr<ContactSignerLookup> installed() { return kit::ProcessSlot<ContactSignerLookup>::get(); }
};

}  // namespace tovik
