#include "contacts/ContactList.h"

#include "foundation/Text.h"

namespace tovik {

bool ContactList::add(const std::shared_ptr<Contact>& contact) {
    if (contact == nullptr) return false;
    std::lock_guard lock(lock_);
    contacts_.push_back(contact);
    return true;
}

std::shared_ptr<Contact> ContactList::getContact(const std::string& name, int contactType) const {
    std::lock_guard lock(lock_);
    for (const auto& contact : contacts_) {
        if (contact->cType() == contactType && text::equalsIgnoreCase(contact->name().value_or(""), name))
            return contact;
    }
    return nullptr;
}

std::shared_ptr<User> ContactList::getUser(const std::string& name) const {
    return std::dynamic_pointer_cast<User>(getContact(name, ContactTypeUser));
}

int64_t ContactList::getPendingMessagesCountWithType(int contactType) const {
    std::lock_guard lock(lock_);
    int64_t count = 0;
    for (const auto& contact : contacts_) {
        if (contact->cType() == contactType) count += contact->getPendingMessagesCount();
    }
    return count;
}

}  // namespace tovik
