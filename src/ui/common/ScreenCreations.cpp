/*
 * Turns a contact into printable text; one without a name gives an empty string.
 */
#include "ui/common/ScreenCreations.h"

#include "contacts/Contact.h"

namespace tovik {

std::string ScreenCreations::nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : "nil";
}

}  // namespace tovik
