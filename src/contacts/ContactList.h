#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/Contact.h"
#include "contacts/User.h"

namespace tovik {

// The account's contacts. Least form: what the presentation helpers look up.
class ContactList {
public:
    bool add(const std::shared_ptr<Contact>& contact);
    // The contact of that name (ignoring case) and type, or nullptr.
    std::shared_ptr<Contact> getContact(const std::string& name, int contactType) const;
    // The user contact (type 0) of that name, or nullptr.
    std::shared_ptr<User> getUser(const std::string& name) const;
    // Unplayed messages over the contacts of that type.
    int64_t getPendingMessagesCountWithType(int contactType) const;

private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Contact>> contacts_;
};

}  // namespace tovik
