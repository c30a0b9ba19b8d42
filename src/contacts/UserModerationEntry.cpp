/*
 * Gives moderation entries their equality, hash and list order, resting on the user name without
 * regard to case.
 */
#include "contacts/UserModerationEntry.h"

#include <typeinfo>
#include <utility>

#include "foundation/Text.h"

namespace tovik {

UserModerationEntry::UserModerationEntry(std::string user, std::string by, double time)
    : by_(std::move(by)), time_(time), user_(std::move(user)) {}

bool UserModerationEntry::isEqual(const UserModerationEntry& other) const {
    return typeid(*this) == typeid(other) && text::equalsIgnoreCase(user_, other.user_);
}

std::size_t UserModerationEntry::hash() const {
    // Folding first gives "Bob" and "bob" one hash, as equality needs; a blocked and a muted entry
    // may share it.
    return std::hash<std::string>()(text::foldCase(user_));
}

int UserModerationEntry::compareUsers(const UserModerationEntry* a, const UserModerationEntry* b) {
    if (!a || !b) return a ? -1 : (b ? 1 : 0);
    return text::compareIgnoreCase(a->user_, b->user_);
}

}  // namespace tovik
