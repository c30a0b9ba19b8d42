#pragma once

#include <memory>

#include "contacts/Contact.h"

namespace tovik {

// One row of a staff list (admins, moderators or trusted users alike): the user (the contact list's, or one made from the name)
// and whether the user keeps the rank. Two rows are the same user when their names
// are equal ignoring case.
struct ChannelStaffEntry {
    std::shared_ptr<Contact> contact;
    bool selected = true;
};

}  // namespace tovik
