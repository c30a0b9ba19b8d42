/*
 * Builds, compares and names address book entries. The hash covers only the names, so entries of
 * one name with different addresses share a hash and isEqual has to tell them apart.
 */
#include "ptt/AddressBookEntry.h"

#include "foundation/Text.h"

#include <functional>

namespace tovik {

namespace {
bool equalIgnoringCase(const std::optional<std::string>& mine, const std::optional<std::string>& other) {
    return mine && text::equalsIgnoreCase(*mine, other ? text::OptionalText(*other) : std::nullopt);
}
}  // namespace

AddressBookEntry AddressBookEntry::initWithName(std::optional<std::string> name, std::optional<std::string> firstName,
                                                std::optional<std::string> emailAddress,
                                                std::optional<std::string> phoneNumber) {
    AddressBookEntry entry;
    entry.lastName = std::move(name);
    entry.firstName = std::move(firstName);
    entry.emailAddress = std::move(emailAddress);
    entry.phoneNumber = std::move(phoneNumber);
    return entry;
}

// Both names must be present on this side: an entry with a single name has no first name and so
// equals no entry, not even a copy of itself.
bool AddressBookEntry::isEqual(const AddressBookEntry& other) const {
    return equalIgnoringCase(lastName, other.lastName) && equalIgnoringCase(firstName, other.firstName) &&
           (equalIgnoringCase(emailAddress, other.emailAddress) || equalIgnoringCase(phoneNumber, other.phoneNumber));
}

std::size_t AddressBookEntry::hash() const {
    const std::hash<std::string> hashOf;
    // An absent name hashes like an empty one. The factor makes the two names count differently,
    // so swapping them normally changes the hash.
    return hashOf(text::foldCase(lastName.value_or(""))) * 31 + hashOf(text::foldCase(firstName.value_or("")));
}

std::optional<std::string> AddressBookEntry::getDisplayName() const {
    // An empty name counts as absent: first "Ann" with last "" gives "Ann", without a trailing
    // blank.
    const bool hasFirst = firstName && !firstName->empty();
    const bool hasLast = lastName && !lastName->empty();
    if (hasFirst && hasLast) return *firstName + " " + *lastName;
    if (hasFirst) return firstName;
    if (hasLast) return lastName;
    return std::nullopt;
}

}  // namespace tovik
