/*
 * Creates the users of a channel, then labels, names, copies and orders them. The factories end in
 * a plain record when there is no crosslink and in the crosslink variant when there is one;
 * callers reach the difference through the virtual getters. Display names fall back from the
 * record's own texts to the contact list of the current ContactModelHost. Equality and hash rest
 * on the name alone, with case folded. The comparators read the records afresh at each comparison,
 * so changing a name, link or talk count can put an already sorted list out of order.
 */
#include "contacts/ChannelUser.h"

#include <utility>

#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "contacts/Crosslink.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"

namespace tovik {

namespace {

// Missing and empty texts count alike, so the fallback chains below skip both.
bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

ChannelUser::ChannelUser(std::string name, std::optional<std::string> fullName, int role)
    : name_(std::move(name)), fullName_(std::move(fullName)), role_(role) {}

std::shared_ptr<ChannelUser> ChannelUser::initWithName(std::string name) {
    return initWithName(std::move(name), std::string(), 0);
}

std::shared_ptr<ChannelUser> ChannelUser::initWithName(std::string name, int role) {
    return initWithName(std::move(name), std::string(), role);
}

// Makes the plain record and accepts an empty name, unlike the two factories below that take an
// optional name.
std::shared_ptr<ChannelUser> ChannelUser::initWithName(std::string name, std::optional<std::string> fullName,
                                                       int role) {
    return std::make_shared<ChannelUser>(std::move(name), std::move(fullName), role);
}

std::shared_ptr<ChannelUser> ChannelUser::initWithName(const std::optional<std::string>& name,
                                                       std::optional<std::string> fullName, int roles, int users,
                                                       const std::shared_ptr<Crosslink>& crosslink,
                                                       std::optional<std::string> senderName) {
    // The dereferences of name below rely on this check.
    if (isEmpty(name)) return nullptr;
    if (!crosslink) return initWithName(*name, std::move(fullName), roles);
    auto user = std::make_shared<ChannelUserCrosslink>(*name, std::move(fullName), roles);
    user->setCrosslink(crosslink);
    user->setUsers(users);
    user->setCrosslinkSenderName(std::move(senderName));
    return user;
}

std::shared_ptr<ChannelUser> ChannelUser::initWithName(const std::optional<std::string>& name,
                                                       std::optional<std::string> fullName, int roles, int users,
                                                       const std::optional<std::string>& identifier,
                                                       std::optional<std::string> companyName,
                                                       std::optional<std::string> companyLogo,
                                                       std::optional<std::string> senderName) {
    std::shared_ptr<Crosslink> crosslink;
    // Without an identifier the link stays null, and the overload above makes a plain user even if
    // a company name was passed.
    if (!isEmpty(identifier)) crosslink = Crosslink::create(*identifier, std::move(companyName), std::move(companyLogo));
    return initWithName(name, std::move(fullName), roles, users, crosslink, std::move(senderName));
}

// The order of the tests matters because the masks nest: 0x81 within 0x83 within 0x87. An owner
// (0x1) passes all three and is labelled admin; 0x2 fails the first and gives moderator; 0x4 gives
// trusted when the flag is set.
std::string ChannelUser::stringForRole(bool labelTrust) const {
    if (isAdmin()) return SystemHelper::localize("label_admin");
    if (isModerator()) return SystemHelper::localize("label_moderator");
    if (!labelTrust) return "";
    return SystemHelper::localize(isTrusted() ? "label_trusted_user" : "label_untrusted_user");
}

bool ChannelUser::isMe() const { return text::equalsIgnoreCase(name(), ContactModelHost::current()->username()); }

std::string ChannelUser::getDisplayName() const {
    // Read once, so that the lookup and the fallback use the same text even if another thread
    // renames the user.
    std::string own = name();
    const auto contacts = ContactModelHost::current()->contactList();
    if (auto user = contacts ? contacts->getUser(own) : nullptr) return user->displayName();
    return own;
}

bool ChannelUser::isEqual(const ChannelUser& other) const {
    return &other == this || text::equalsIgnoreCase(name(), other.name());
}

// Renaming a record changes its hash, so it must not be renamed while it is a key in a hashed
// container.
std::size_t ChannelUser::hash() const { return std::hash<std::string>()(text::foldCase(name())); }

std::shared_ptr<ChannelUser> ChannelUser::copy() const {
    auto user = initWithName(name(), role());
    user->setOffline(offline());
    return user;
}

// Role, full name and flags keep their values.
void ChannelUser::reset() { setName(std::string()); }

// "Bob" and "bob" tie at 0, "bo" comes before "bob", and "z" (0x7A) comes before "é" (first byte
// 0xC3).
ChannelUser::CompareBlock ChannelUser::getCbName() {
    return [](const std::shared_ptr<ChannelUser>& a, const std::shared_ptr<ChannelUser>& b) {
        if (!a || !b) return missingLast(a != nullptr, b != nullptr);
        // std::string compares its bytes as unsigned values, shorter prefix first.
        int order = Utils::toLowerCase(a->name()).compare(Utils::toLowerCase(b->name()));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
}

ChannelUser::CompareBlock ChannelUser::getCbTalkCount() {
    return [](const std::shared_ptr<ChannelUser>& a, const std::shared_ptr<ChannelUser>& b) {
        if (!a || !b) return missingLast(a != nullptr, b != nullptr);
        bool linkedA = a->getCrosslink() != nullptr;
        bool linkedB = b->getCrosslink() != nullptr;
        if (linkedA != linkedB) return linkedA ? -1 : 1;
        // Both sides have the same link state here, so testing one covers both. Plain users with
        // counts 9 and 5 come in that order.
        if (!linkedA && a->talkCount() != b->talkCount()) return a->talkCount() > b->talkCount() ? -1 : 1;
        return text::compareIgnoreCase(a->name(), b->name());
    };
}

// ---- ChannelUserCrosslink -----------------------------------------------------------

ChannelUserCrosslink::ChannelUserCrosslink(std::string name, std::optional<std::string> fullName, int role)
    : ChannelUser(std::move(name), std::move(fullName), role) {}

void ChannelUserCrosslink::setCrosslink(const std::shared_ptr<Crosslink>& crosslink) {
    // A null argument clears the link.
    crosslink_.set(crosslink ? crosslink->copy() : nullptr);
}

std::optional<std::string> ChannelUserCrosslink::getCrosslinkCompany() const {
    auto link = getCrosslink();
    return link ? link->getCompany() : std::nullopt;
}

std::string ChannelUserCrosslink::getDisplayName() const {
    auto full = fullName();
    if (!isEmpty(full)) return *full;
    if (auto link = getCrosslink()) {
        auto sender = getCrosslinkSenderName();
        std::string shown = !isEmpty(sender) ? *sender : link->getDisplayName();
        // A link with an empty display name falls through to the contact list lookup.
        if (!shown.empty()) return shown;
    }
    return ChannelUser::getDisplayName();
}

// Full name "Ann Lee", sender "ann" and company "North" give "ann@North"; without the company the
// result is "Ann Lee".
std::string ChannelUserCrosslink::getDisplayNameEx() const {
    auto full = fullName();
    auto link = getCrosslink();
    if (!isEmpty(full) && link) {
        auto sender = getCrosslinkSenderName();
        std::string shown = !isEmpty(sender) ? *sender : *full;
        auto company = link->getCompany();
        if (!shown.empty() && !isEmpty(company)) return shown + "@" + *company;
    }
    return getDisplayName();
}

std::shared_ptr<ChannelUser> ChannelUserCrosslink::copy() const {
    // The factory copies the link again, so the two records do not share one. An empty name, as
    // after reset(), gives nullptr.
    return initWithName(name(), fullName(), role(), getUsers(), getCrosslink(), getCrosslinkSenderName());
}

void ChannelUserCrosslink::reset() {
    ChannelUser::reset();
    crosslink_.set(nullptr);
    userCount_ = 0;
}

}  // namespace tovik
