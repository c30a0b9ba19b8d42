#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tovik {

// One person of the address book with the one e-mail address and phone number taken
// for them, or one user the service found, with the user name matched to them.
// A plain value.
struct AddressBookEntry {
    std::optional<std::string> firstName;  // none when the person has only one name
    std::optional<std::string> lastName;   // the only name of a person who has one
    std::optional<std::string> tovikUserName;
    std::optional<std::string> emailAddress;
    std::optional<std::string> phoneNumber;  // as stored (for a found user: as found)
    bool selected = false;                   // the screens' selection mark

    // The name argument is the last name.
    static AddressBookEntry initWithName(std::optional<std::string> name, std::optional<std::string> firstName,
                                         std::optional<std::string> emailAddress,
                                         std::optional<std::string> phoneNumber);

    // Same last and first names ignoring case, and the same e-mail address or phone
    // number ignoring case; an absent value of this entry equals nothing.
    bool isEqual(const AddressBookEntry& other) const;
    // Agrees with isEqual: the case-folded last and first names only (the e-mail
    // or phone part of the equality cannot enter a hash).
    std::size_t hash() const;
    // First name, a blank and last name, or the one that is present and not empty;
    // none without either.
    std::optional<std::string> getDisplayName() const;
};

}  // namespace tovik
