#include <algorithm>
#include <mutex>

#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

auto invitedUser(const std::string& username) {
    return [&username](const std::shared_ptr<ChannelInvitation>& invitation) {
        return text::equalsIgnoreCase(invitation->userInvited(), username);
    };
}

auto hasCode(const std::string& code) {
    return [&code](const std::shared_ptr<ContactInvitation>& invitation) {
        return text::equalsIgnoreCase(invitation->inviteCode(), code);
    };
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// Appends the invitation when no equal one is held.
void addUnlessHeld(ContactList::ChannelInvitations& list, const std::shared_ptr<ChannelInvitation>& invitation) {
    if (!invitation) return;
    std::lock_guard lock(list);
    if (!list.contains(invitation)) list.add(invitation);
}

}  // namespace

// ---- Incoming channel invitations ---------------------------------------------------

void ContactList::addIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    addUnlessHeld(incomingChannelInvites_, invitation);
}

void ContactList::removeIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    if (!invitation) return;
    std::lock_guard lock(incomingChannelInvites_);
    int64_t index = incomingChannelInvites_.indexOfObject(invitation);
    if (index != kNotFound) incomingChannelInvites_.removeAtIndex(index);
}

std::shared_ptr<ChannelInvitation> ContactList::getIncomingChannelInvite(
    const std::shared_ptr<ChannelInvitation>& probe) const {
    if (!probe) return nullptr;
    std::lock_guard lock(incomingChannelInvites_);
    int64_t index = incomingChannelInvites_.indexOfObject(probe);
    return index == kNotFound ? nullptr : incomingChannelInvites_.get(index);
}

bool ContactList::hasIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) const {
    return invitation && incomingChannelInvites_.contains(invitation);
}

nlohmann::json ContactList::incomingChannelInvitesToJson() {
    auto array = nlohmann::json::array();
    std::lock_guard lock(incomingChannelInvites_);
    for (const auto& invitation : incomingChannelInvites_.getArray()) {
        if (invitation->timeStamp() == 0) invitation->setTimeStamp(kit::Clock::now());
        array.push_back({{TovikConfigKeys::cSchannelname(), invitation->channelName()},
                         {TovikConfigKeys::cSinvitedby(), invitation->invitedBy()},
                         {TovikConfigKeys::cSpasswordhash(), invitation->passwordHash().value_or(std::string())},
                         {TovikProtocol::ts(), invitation->timeStamp()}});
    }
    return array;
}

// ---- Outgoing channel invitations ---------------------------------------------------

void ContactList::addOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    addUnlessHeld(outgoingChannelInvites_, invitation);
}

int64_t ContactList::indexOfOutgoingChannelInvite(const std::string& username) const {
    return indexWhere(outgoingChannelInvites_, invitedUser(username));
}

bool ContactList::hasOutgoingChannelInvite(const std::string& username) const {
    return indexOfOutgoingChannelInvite(username) != kNotFound;
}

std::shared_ptr<ChannelInvitation> ContactList::getOutgoingChannelInvite(const std::string& username) const {
    std::lock_guard lock(outgoingChannelInvites_);
    int64_t index = indexOfOutgoingChannelInvite(username);
    return index == kNotFound ? nullptr : outgoingChannelInvites_.get(index);
}

void ContactList::removeOutgoingChannelInvite(const std::string& username) {
    removeWhere(outgoingChannelInvites_, invitedUser(username));
}

std::vector<std::shared_ptr<ChannelInvitation>> ContactList::extractOutgoingChannelInvitations(
    const std::string& username) {
    std::vector<std::shared_ptr<ChannelInvitation>> extracted;
    std::lock_guard lock(outgoingChannelInvites_);
    auto held = outgoingChannelInvites_.getArray();
    std::vector<std::shared_ptr<ChannelInvitation>> kept;
    for (const auto& invitation : held) (invitedUser(username)(invitation) ? extracted : kept).push_back(invitation);
    if (!extracted.empty()) outgoingChannelInvites_.setVector(std::move(kept));
    return extracted;
}

nlohmann::json ContactList::outgoingChannelListToJson() const {
    auto array = nlohmann::json::array();
    for (const auto& invitation : outgoingChannelInvites_.getArray()) {
        array.push_back({{TovikConfigKeys::cSchannelname(), invitation->channelName()},
                         {TovikConfigKeys::cSpasswordhash(), invitation->passwordHash().value_or(std::string())},
                         {TovikConfigKeys::cSuserinvited(), invitation->userInvited()}});
    }
    return array;
}

// ---- Contact invitations, both ways -------------------------------------------------

void ContactList::addContactInvite(ContactInvitations& list, const std::shared_ptr<ContactInvitation>& invitation,
                                   const std::function<bool()>& refuse, const char* logName) {
    if (!invitation) return;
    std::lock_guard lock(list);
    std::string code = invitation->inviteCode();
    if (indexWhere(list, hasCode(code)) != kNotFound || refuse()) return;
    if (list.size() > kMaxContactInvites) {
        // The oldest goes, so that the newest invitations are kept.
        list.sort(ContactInvitation::getCompareBlockTime());
        list.removeAtIndex(list.size() - 1);
    }
    list.add(invitation);
    TLOG_INFO("{}: {}", logName, code);
    list.sort(ContactInvitation::getCompareBlockTime());
}

void ContactList::cleanupContactInvites(ContactInvitations& list,
                                        const std::function<bool(const std::shared_ptr<ContactInvitation>&)>& mark) {
    std::lock_guard lock(list);
    list.sort(ContactInvitation::getCompareBlockTime());
    auto held = list.getArray();
    if (held.size() > static_cast<size_t>(kMaxContactInvites)) held.resize(kMaxContactInvites);
    double now = kit::Clock::nowSinceReferenceDate();
    std::vector<std::shared_ptr<ContactInvitation>> marked;
    for (const auto& invitation : held) {
        if (now - invitation->timeStamp() > kContactInviteMaxAge || mark(invitation)) marked.push_back(invitation);
    }
    std::erase_if(held, [&](const auto& invitation) {
        return std::any_of(marked.begin(), marked.end(), [&](const auto& gone) { return gone->isEqual(*invitation); });
    });
    list.setVector(std::move(held));
}

void ContactList::addOutgoingContactInvite(const std::shared_ptr<ContactInvitation>& invitation) {
    addContactInvite(outgoingContactInvites_, invitation, [] { return false; }, "addOutgoingContactInvite");
}

int64_t ContactList::indexOfOutgoingContactInvite(const std::string& code) const {
    return indexWhere(outgoingContactInvites_, hasCode(code));
}

bool ContactList::hasOutgoingContactInvite(const std::string& code) const {
    return indexOfOutgoingContactInvite(code) != kNotFound;
}

std::shared_ptr<ContactInvitation> ContactList::getOutgoingContactInvite(const std::string& code) const {
    std::lock_guard lock(outgoingContactInvites_);
    int64_t index = indexOfOutgoingContactInvite(code);
    if (index != kNotFound) return outgoingContactInvites_.get(index);
    TLOG_INFO("getOutgoingContactInvite: {} not found", code);
    return nullptr;
}

std::shared_ptr<ContactInvitation> ContactList::removeOutgoingContactInvite(const std::string& code) {
    std::lock_guard lock(outgoingContactInvites_);
    int64_t index = indexOfOutgoingContactInvite(code);
    if (index == kNotFound) return nullptr;
    auto invitation = outgoingContactInvites_.get(index);
    invitation->setRemaining(invitation->remaining() - 1);
    TLOG_INFO("removeOutgoingContactInvite: {}", invitation->inviteCode());
    if (invitation->remaining() < 1) {
        outgoingContactInvites_.removeAtIndex(index);
        TLOG_INFO("removeOutgoingContactInvite: {}", invitation->inviteCode());
    }
    return invitation;
}

void ContactList::cleanupOutgoingContactInvites() {
    cleanupContactInvites(outgoingContactInvites_, [](const auto&) { return false; });
}

nlohmann::json ContactList::outgoingContactInviteListToJson() const {
    auto array = nlohmann::json::array();
    for (const auto& invitation : outgoingContactInvites_.getArray()) {
        if (invitation->inviteCode().empty()) continue;
        array.push_back({{TovikProtocol::code(), invitation->inviteCode()},
                         {TovikProtocol::timestamp(), invitation->timeStamp()},
                         {TovikConfigKeys::cSremaining(), invitation->remaining()}});
    }
    return array;
}

void ContactList::addIncomingContactInvite(const std::shared_ptr<ContactInvitation>& invitation) {
    if (!invitation) return;
    std::lock_guard contactsLock(contacts_);
    auto from = invitation->username();
    addContactInvite(
        incomingContactInvites_, invitation,
        [&] {
            if (!getUser(from.value_or(std::string()))) return false;
            TLOG_INFO("addIncomingContactInvite: user {} already a contact", from.value_or(std::string()));
            return true;
        },
        "addIncomingContactInvite");
}

int64_t ContactList::indexOfIncomingContactInvite(const std::string& code) const {
    return indexWhere(incomingContactInvites_, hasCode(code));
}

bool ContactList::hasIncomingContactInvite(const std::string& code) const {
    return indexOfIncomingContactInvite(code) != kNotFound;
}

std::shared_ptr<ContactInvitation> ContactList::getIncomingContactInvite(const std::string& code) const {
    std::lock_guard lock(incomingContactInvites_);
    int64_t index = indexOfIncomingContactInvite(code);
    if (index == kNotFound) return nullptr;
    auto invitation = incomingContactInvites_.get(index);
    TLOG_INFO("getIncomingContactInvite: {}", invitation->inviteCode());
    return invitation;
}

std::shared_ptr<ContactInvitation> ContactList::removeIncomingContactInviteByCode(const std::string& code) {
    auto removed = removeWhere(incomingContactInvites_, hasCode(code));
    if (removed) TLOG_INFO("removeIncomingContactInvite: {}", code);
    return removed;
}

std::shared_ptr<ContactInvitation> ContactList::removeIncomingContactInviteByUsername(const std::string& username) {
    auto removed = removeWhere(incomingContactInvites_, [&](const std::shared_ptr<ContactInvitation>& invitation) {
        return text::equalsIgnoreCase(invitation->username().value_or(std::string()), username);
    });
    if (removed) TLOG_INFO("removeIncomingContactInviteByUsername: {}", username);
    return removed;
}

void ContactList::cleanupIncomingContactInvites() {
    std::lock_guard contactsLock(contacts_);
    cleanupContactInvites(incomingContactInvites_, [this](const std::shared_ptr<ContactInvitation>& invitation) {
        return getUser(invitation->username().value_or(std::string())) != nullptr;
    });
}

nlohmann::json ContactList::incomingContactInvitesToJson() const {
    auto array = nlohmann::json::array();
    for (const auto& invitation : incomingContactInvites_.getArray()) {
        auto from = invitation->username();
        if (invitation->inviteCode().empty() || isEmpty(from)) continue;
        array.push_back({{TovikProtocol::code(), invitation->inviteCode()},
                         {TovikProtocol::userName(), *from},
                         {TovikProtocol::timestamp(), invitation->timeStamp()}});
    }
    return array;
}

}  // namespace tovik
