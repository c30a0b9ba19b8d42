/*
 * Builds equality and hash on one derived text, the kind's prefix plus the lower-cased name, so
 * that the two agree; list order is worked out separately from name and type.
 */
#include "contacts/ProfileRequest.h"

#include <functional>

#include <fmt/format.h>

#include "contacts/Contact.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"

namespace tovik {

std::optional<std::string> ProfileRequest::getId() const {
    switch (type_) {
    case ContactTypeUser: return Utils::toLowerCase(name_);
    case ContactTypeChannel: return "channel\\" + Utils::toLowerCase(name_);
    // Both group kinds share a prefix, so a group and a group channel named "Ops" both give
    // "group\ops" and count as equal.
    case ContactTypeGroup:
    case ContactTypeGroupChannel: return "group\\" + Utils::toLowerCase(name_);
    default: return std::nullopt;
    }
}

bool ProfileRequest::isEqual(const ProfileRequest& other) const {
    auto id = getId();
    // The first test keeps two records without an id unequal, though both ids are empty.
    return id && id == other.getId();
}

std::size_t ProfileRequest::hash() const { return std::hash<std::string>()(getId().value_or(std::string())); }

std::string ProfileRequest::description() const { return fmt::format("{} ({}) {:f}", name_, type_, timeStamp()); }

Comparator<ProfileRequest::Pointer> ProfileRequest::getCompareBlock() {
    return [](const Pointer& first, const Pointer& second) {
        if (!first || !second) return missingLast(first != nullptr, second != nullptr);
        int names = text::compareIgnoreCase(first->name(), second->name());
        if (names != 0) return names;
        if (first->type() == second->type()) return 0;
        return first->type() > second->type() ? -1 : 1;
    };
}

}  // namespace tovik
