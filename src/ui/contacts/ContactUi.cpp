/*
 * Builds a row that tolerates a null contact: its status copy is then 0 and isEqual answers false,
 * even against another null row.
 */
#include "ui/contacts/ContactUi.h"

#include "contacts/Contact.h"

namespace tovik {

ContactUi::ContactUi(std::shared_ptr<Contact> contact) : user_(std::move(contact)), status_(user_ ? user_->status() : 0) {}

bool ContactUi::isEqual(const ContactUi& other) const { return user_ && user_->equals(other.user_); }

int ContactUi::compare(const ContactUi& first, const ContactUi& second) {
    return Contact::compareSort(first.user_, first.status_, second.user_, second.status_);
}

}  // namespace tovik
