/*
 * Keeps the state of a channel contact: options, online and read-only users, staff names, blocked
 * and muted users, and the signed-in user's roles. Lists are kept sorted, and a search must use
 * the order that the insertion used. A role can live in two places, as a bit in a user's online
 * entry and as a name in a staff list; addStaff and removeStaff update both, and the role tests
 * ask the online entry first. The two setRoles overloads fan out to these methods. Nested calls
 * take the same list lock again, so that lock has to be recursive.
 */
#include "contacts/Channel.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>

#include "config/TovikConfig.h"
#include "contacts/ContactModelHost.h"
#include "contacts/PendingCommand.h"
#include "contacts/ProfileList.h"
#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// Treats an unset text and an empty one alike, which the password and last-author tests rely on.
bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// The one order for the moderator, admin and trusted name lists. Filling and searching a list with
// different orders could miss names that are there.
Comparator<std::string> textOrder() {
    return [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b); };
}

// The index of the first element of a list in name order that is the same user.
int64_t findUser(const Channel::UserList& list, const std::string& name) {
    // The probe carries just a name, so the search works only while the compare block ignores
    // roles.
    return list.sortedIndex(Channel::getChannelUserCompareBlock(), ChannelUser::initWithName(name));
}

std::shared_ptr<ChannelUser> findUserIn(const std::shared_ptr<Channel::UserList>& list, const std::string& name) {
    if (name.empty() || list->empty()) return nullptr;
    // Held over both the search and the read, so that the index cannot go stale in between.
    std::lock_guard lock(*list);
    int64_t index = findUser(*list, name);
    return index == kNotFound ? nullptr : list->get(index);
}

// The paged blocked or muted list of a channel: kept in user order, one entry per user.
template <class Entry>
struct PagedList {
    // Search and insertion happen under one lock, so two callers cannot both insert the same user.
    // For a user already listed the held entry stays and only its time changes; who set the block
    // or mute is not updated. A null entry is ignored.
    static void add(Vector<std::shared_ptr<Entry>>& list, const std::shared_ptr<Entry>& entry, const char* listName,
                    const char* timeName) {
        if (!entry) return;
        std::lock_guard lock(list);
        int64_t index = list.sortedIndex(Entry::getCompareBlock(), entry);
        if (index == kNotFound) {
            list.addSorted(entry, Entry::getCompareBlock());
            return;
        }
        TLOG_INFO("Channel: User {} already in {} list, updating {} time.", entry->user(), listName, timeName);
        updateTime(*list.get(index), *entry);
    }
    // The overload is picked by the entry type, because the two classes name their time accessors
    // differently.
    static void updateTime(BlockedUserEntry& held, const BlockedUserEntry& fresh) {
        held.setTimeBlocked(fresh.timeBlocked());
    }
    static void updateTime(MutedUserEntry& held, const MutedUserEntry& fresh) { held.setTimeMuted(fresh.timeMuted()); }

    // Builds a throwaway entry to search with. The empty author and the current time are fillers,
    // so the entry's order must depend on the user alone.
    static std::shared_ptr<Entry> probe(const std::string& name) {
        return Entry::initWithUser(name, std::string(), kit::Clock::now());
    }
    static void remove(Vector<std::shared_ptr<Entry>>& list, const std::string& name) {
        if (name.empty()) return;
        std::lock_guard lock(list);
        int64_t index = list.sortedIndex(Entry::getCompareBlock(), probe(name));
        if (index != kNotFound) list.removeAtIndex(index);
    }
    static bool contains(const Vector<std::shared_ptr<Entry>>& list, const std::string& name) {
        if (name.empty()) return false;
        return list.sortedIndex(Entry::getCompareBlock(), probe(name)) != kNotFound;
    }
};

}  // namespace

// The four lists exist from the start, which lets the methods below dereference them without a
// null check.
Channel::Channel(int contactType)
    : Contact(contactType),
      onlineUsers_(std::make_shared<UserList>()),
      readonlyUsers_(std::make_shared<UserList>()),
      blockedUsersEx_(std::make_shared<BlockedList>()),
      mutedUsersEx_(std::make_shared<MutedList>()) {}

std::shared_ptr<Channel> Channel::init() { return initWithName(std::string(), false, true); }

std::shared_ptr<Channel> Channel::initWithName(std::optional<std::string> name) {
    return initWithName(std::move(name), false, true);
}

std::shared_ptr<Channel> Channel::initWithName(std::optional<std::string> name, bool mine, bool enabled) {
    auto channel = std::make_shared<Channel>();
    channel->setName(std::move(name));
    channel->setIsMine(mine);
    channel->setIsEnabled(enabled);
    return channel;
}

// ---- Copies -------------------------------------------------------------------------

std::shared_ptr<Contact> Channel::clone() const {
    auto copy = initWithName(name(), isMine(), isEnabled());
    copy->copyFrom(*this);
    copyChannel(copy);
    return copy;
}

// The part shared by copyChannel and copyState. Blocked and muted lists are duplicated, so later
// additions to one channel do not show in the other. The online and read-only lists are handed
// over by pointer, so both channels then work on the same list and the same lock.
void Channel::copyChannelFields(Channel& target) const {
    target.setOnlineCount(onlineCount_);
    target.setTotalCount(totalCount());
    target.blockedUsersEx_.set(blockedUsersEx_.get()->copy());
    target.mutedUsersEx_.set(mutedUsersEx_.get()->copy());
    target.onlineUsers_.set(onlineUsers());
    target.setChannelDescription(channelDescription());
    target.setOwner(owner());
    target.setConnectedListValid(connectedListValid());
    target.onlineUsersTimestamp_ = onlineUsersTimestamp();
    target.setPasswordHash(passwordHash());
    target.setPasswordOnlyHash(passwordOnlyHash());
    target.setInvalidPassword(invalidPassword());
    // Assigned directly, because setChannelOptions would wipe the password hashes copied just
    // above whenever the password bit is off.
    target.options_ = readChannelOptions();
    target.myRoles_ = myRoles();
    target.readonlyUsers_.set(readonlyUsers());
    target.setReadonlyCount(readonlyCount_);
    target.setAllowImages(allowImages());
    target.setImageMessageType(imageMessageType());
    target.setIsClosed(isClosed());
    target.setAlerts(getAlerts());
    target.setIncomingCrosslink(getIncomingCrosslink());
    target.setOutgoingCrosslinks(getOutgoingCrosslinks());
}

// Adds the phone verification requirement to the shared fields; copyState leaves that one out.
void Channel::copyChannel(const std::shared_ptr<Channel>& target) const {
    if (!target) return;
    copyChannelFields(*target);
    target->setPhoneVerificationRequirement(phoneVerificationRequirement());
}

// The result says only whether the enabled flag differed, so it has to be compared before it is
// overwritten. A target that is not a channel gets the Contact part and false.
bool Channel::copyState(const std::shared_ptr<Contact>& target) const {
    Contact::copyState(target);
    auto channel = std::dynamic_pointer_cast<Channel>(target);
    if (!channel) return false;
    bool changed = channel->isEnabled() != isEnabled();
    channel->setIsEnabled(isEnabled());
    copyChannelFields(*channel);
    return changed;
}

void Channel::copyStatus(const std::shared_ptr<Contact>& target) const {
    Contact::copyStatus(target);
    if (auto channel = std::dynamic_pointer_cast<Channel>(target)) channel->myRoles_ = myRoles();
}

// After the base rollback, a pending images command also gets its original image setting back, and
// the result is then true whatever the base returned. With no pending command, or a different one,
// the base result stands.
bool Channel::rollback() {
    bool result = Contact::rollback();
    auto pending = pendingCommand();
    if (!pending || pending->command != TovikProtocol::images()) return result;
    setImageSupport(pending->imageSupportOriginal);
    return true;
}

// ---- Options ------------------------------------------------------------------------

void Channel::setChannelOptions(int options) {
    options_ = options;
    if (options & ChannelOptionPassword) return;
    setPasswordHash(std::string());
    setPasswordOnlyHash(std::string());
}

// Changes the option bit alone and leaves the hashes as they are, unlike setChannelOptions.
void Channel::setPasswordProtected(bool on) { setBit(options_, ChannelOptionPassword, on); }

// Broadcast, Kurat and KuratPlus exclude one another: turning one on clears the other two first.
// Turning one off clears just its own bit and selects no replacement.
void Channel::setBroadcast(bool on) {
    if (on) options_ &= ~(ChannelOptionKurat | ChannelOptionKuratPlus);
    setBit(options_, ChannelOptionBroadcast, on);
}

void Channel::setKurat(bool on) {
    if (on) options_ &= ~(ChannelOptionBroadcast | ChannelOptionKuratPlus);
    setBit(options_, ChannelOptionKurat, on);
}

void Channel::setKuratPlus(bool on) {
    if (on) options_ &= ~(ChannelOptionBroadcast | ChannelOptionKurat);
    setBit(options_, ChannelOptionKuratPlus, on);
}

// Search results use their own bit layout, so the value is translated rather than stored. Starting
// from 0 drops bits not handled here. The tests run in order of precedence: with 0x40 and the
// Kurat bit both set, KuratPlus wins.
void Channel::setChannelOptionsFromSearchResults(int options) {
    options_ = 0;
    setPasswordProtected(options & ChannelOptionPassword);
    if (options & 0x40)
        setKuratPlus(true);
    else if (options & ChannelOptionKurat)
        setKurat(true);
    else if (options & ChannelOptionBroadcast)
        setBroadcast(true);
}

bool Channel::isPasswordProtected() const { return hasPassword() || (options_ & ChannelOptionPassword); }

bool Channel::supportsVoiceEncryption() const {
    return (options_ & ChannelOptionVoiceEncryption) || Version::isMesh();
}

bool Channel::hasPassword() const { return !isEmpty(passwordHash()); }

bool Channel::hasInvitePassword() const { return !isEmpty(passwordOnlyHash()); }

// A reported count of 0 is taken as not reported, and the size of the held list is used instead.
int Channel::readonlyCount() const {
    int reported = readonlyCount_;
    return reported != 0 ? reported : static_cast<int>(readonlyUsers()->size());
}

// ---- Status, images, text -----------------------------------------------------------

void Channel::setStatus(int status) {
    Contact::setStatus(status);
    if (status == ContactStatusOnline) setIsEnabled(true);
}

// Only "admin", "open" and "premod" count, in any case, so "Open" is accepted. An unset or unknown
// type means no images.
bool Channel::supportsImages(const std::optional<std::string>& imageMessageType) {
    if (!imageMessageType) return false;
    for (const char* type : {"admin", "open", "premod"}) {
        if (text::equalsIgnoreCase(*imageMessageType, type)) return true;
    }
    return false;
}

std::string Channel::toString() const {
    return fmt::format("Name:{}:{} Online:{} OnlineCount:{}", name().value_or(std::string()),
                       cType() == ContactTypeGroupChannel ? "GroupChannel" : "Channel", isOnline() ? 1 : 0,
                       onlineCount());
}

// ---- Last message heard -------------------------------------------------------------

void Channel::setLastAuthor(const std::optional<std::string>& author, const std::optional<std::string>& subChannel,
                            const std::optional<std::string>& channelUser, int /*roles*/,
                            const std::shared_ptr<HistoryItem>& /*historyAudioIn*/) {
    // Ignored input leaves the previous speaker in place instead of clearing it.
    if (status() == ContactStatusOffline || isEmpty(author)) return;
    lastActiveAuthor_.set(author);
    lastActiveSubchannel_.set(subChannel);
    lastActiveUser_.set(channelUser);
}

// Needs a known author and a message id, and no subchannel.
bool Channel::votable() const {
    return !isEmpty(lastActiveAuthor()) && !isEmpty(lastActiveVid()) && isEmpty(lastActiveSubchannel());
}

// ---- Online and read-only users -----------------------------------------------------

void Channel::fillUserList(UserList& list, const std::vector<std::shared_ptr<ChannelUser>>* users) const {
    list.reset();
    if (!users) return;
    auto ownerName = owner();
    bool mine = isMine();
    for (const auto& user : *users) {
        if (!user) continue;
        if (mine && ownerName && text::equalsIgnoreCase(user->name(), *ownerName))
            user->setRole(user->role() & ChannelRoleOwner);
        list.addSorted(user, getChannelUserCompareBlock());
    }
}

// Even a null vector marks the connected list valid, as an empty one, but it leaves the timestamp
// alone.
void Channel::setOnlineUserList(const std::vector<std::shared_ptr<ChannelUser>>* users) {
    auto list = onlineUsers();
    {
        std::lock_guard lock(*list);
        if (users) onlineUsersTimestamp_ = static_cast<int32_t>(kit::Clock::nowSinceReferenceDate());
        fillUserList(*list, users);
    }
    setConnectedListValid(true);
}

void Channel::setReadonlyUserList(const std::vector<std::shared_ptr<ChannelUser>>* users) {
    auto list = readonlyUsers();
    std::lock_guard lock(*list);
    fillUserList(*list, users);
}

// Accepts a mix of objects with a name "n" and a role "r", and plain strings, which get role 0. A
// bad entry is logged and skipped while the rest still go in. An empty array changes nothing,
// unlike in setOnlineUserList.
void Channel::addConnectedUsers(const nlohmann::json& users) {
    if (!users.is_array() || users.empty()) return;
    auto list = onlineUsers();
    std::lock_guard lock(*list);
    for (const auto& entry : users) {
        std::shared_ptr<ChannelUser> user;
        if (entry.is_object()) {
            auto name = JsonHelper::stringForKey(entry, "n");
            if (!name || !entry.contains("r")) {
                TLOG_ERROR("[Ch]->addConnectedUsers - Invalid Entry missing name or role {}", entry.dump());
                continue;
            }
            user = ChannelUser::initWithName(*name, static_cast<int>(JsonHelper::integerForKey(entry, "r")));
        } else if (entry.is_string()) {
            user = ChannelUser::initWithName(entry.get<std::string>(), 0);
        } else {
            TLOG_ERROR("[Ch]->addConnectedUsers - Invalid Object Entry not string or dictionary {}", entry.dump());
            continue;
        }
        int64_t index = list->sortedIndex(getChannelUserCompareBlock(), user);
        // The old entry is taken out first, so a user is not listed twice and the new role
        // replaces the old one. A user held with role 0 who arrives again with "r" of 2 ends up
        // with 2.
        if (index != kNotFound) list->removeAtIndex(index);
        list->addSorted(user, getChannelUserCompareBlock());
    }
}

void Channel::removeDisconnectedUsers(const nlohmann::json& names) {
    if (!names.is_array() || names.empty()) return;
    auto list = onlineUsers();
    std::lock_guard lock(*list);
    for (const auto& name : names) {
        if (!name.is_string()) continue;
        int64_t index = findUser(*list, name.get<std::string>());
        if (index != kNotFound) list->removeAtIndex(index);
    }
}

// Each name is followed by a tab, so "ab", "c" and "a", "bc" give different input. The hash
// depends on the list order and on the letter case of names, but not on roles.
std::string Channel::onlineUsersHash() const {
    std::string names;
    for (const auto& user : onlineUsers()->getArray()) names += user->name() + "\t";
    return StringHelper::md5hex(names);
}

std::vector<std::shared_ptr<ChannelUser>> Channel::getOnlineModerators() const {
    std::vector<std::shared_ptr<ChannelUser>> result;
    for (const auto& user : onlineUsers()->getArray()) {
        if (user->isModerator()) result.push_back(user);
    }
    return result;
}

std::vector<std::shared_ptr<ChannelUser>> Channel::getOnlineUntrustedUsers() const {
    std::vector<std::shared_ptr<ChannelUser>> result;
    for (const auto& user : onlineUsers()->getArray()) {
        if (user->isUnTrusted()) result.push_back(user);
    }
    return result;
}

// Looks at the online list only; read-only users do not count.
bool Channel::isUserOnline(const std::string& name) const {
    if (name.empty()) return false;
    for (const auto& user : onlineUsers()->getArray()) {
        if (text::equalsIgnoreCase(user->name(), name)) return true;
    }
    return false;
}

std::shared_ptr<ChannelUser> Channel::getOnlineUser(const std::string& name) const {
    auto list = onlineUsers();
    if (name.empty() || list->empty()) return nullptr;
    std::lock_guard lock(*list);
    // findUserIn locks this list a second time on the same thread. A miss goes on to the read-only
    // list, whose lock is taken while this one is held; code needing both should keep that order.
    if (auto user = findUserIn(list, name)) return user;
    return getOnlineReadOnlyUser(name);
}

std::shared_ptr<ChannelUser> Channel::getOnlineReadOnlyUser(const std::string& name) const {
    return findUserIn(readonlyUsers(), name);
}

// Changes one bit and keeps the others. A user who is not in the online list is left out silently.
void Channel::setOnlineRoleBit(const std::string& name, int bit, bool on) {
    if (auto user = findUserIn(onlineUsers(), name)) {
        if (on)
            user->setRole(user->role() | bit);
        else
            user->setRole(user->role() & ~bit);
    }
}

void Channel::addMutedChannelUser(const std::string& name) { setOnlineRoleBit(name, ChannelRoleMuted, true); }

void Channel::removeMutedChannelUser(const std::string& name) { setOnlineRoleBit(name, ChannelRoleMuted, false); }

// ---- Staff names --------------------------------------------------------------------

bool Channel::isMe(const std::string& name) const {
    return text::equalsIgnoreCase(name, ContactModelHost::current()->username());
}

// Updates the online entry, if there is one, and then the name list, so that the role is still
// known when the user is offline.
void Channel::addStaff(NameList& list, const std::string& name, int bit) {
    if (name.empty()) return;
    setOnlineRoleBit(name, bit, true);
    list.addSorted(name, textOrder());
}

void Channel::removeStaff(NameList& list, const std::string& name, int bit) {
    if (name.empty()) return;
    setOnlineRoleBit(name, bit, false);
    std::lock_guard lock(list);
    // Walks backwards so that a removal does not shift names still to be checked, and goes on
    // after a match. With matches at 2 and 3, going forwards would remove 2 and then step over the
    // one that moved into its place.
    for (int64_t index = list.size() - 1; index >= 0; --index) {
        if (text::equalsIgnoreCase(list.get(index).value_or(std::string()), name)) list.removeAtIndex(index);
    }
}

// The moderator flag follows only when the name is the signed-in user's. An empty name is ruled
// out first, as it would match an empty username.
void Channel::addModerator(const std::string& name) {
    addStaff(moderators_, name, ChannelRoleModerator);
    if (!name.empty() && isMe(name)) setIsModerator(true);
}

void Channel::removeModerator(const std::string& name) {
    removeStaff(moderators_, name, ChannelRoleModerator);
    if (!name.empty() && isMe(name)) setIsModerator(false);
}

void Channel::addAdmin(const std::string& name) {
    addStaff(admins_, name, ChannelRoleAdmin);
    if (!name.empty() && isMe(name)) setIsAdmin(true);
}

void Channel::removeAdmin(const std::string& name) {
    removeStaff(admins_, name, ChannelRoleAdmin);
    if (!name.empty() && isMe(name)) setIsAdmin(false);
}

void Channel::addTrusted(const std::string& name) { addStaff(trustedUsers_, name, ChannelRoleTrusted); }

void Channel::removeTrusted(const std::string& name) { removeStaff(trustedUsers_, name, ChannelRoleTrusted); }

// Replaces the names under one lock; null leaves the list empty. Role bits in online entries are
// not touched.
void Channel::setTrustedUsersList(const std::vector<std::string>* names) {
    std::lock_guard lock(trustedUsers_);
    trustedUsers_.reset();
    if (!names) return;
    for (const auto& name : *names) trustedUsers_.addSorted(name, textOrder());
}

// ---- Roles of any user --------------------------------------------------------------

std::optional<int> Channel::onlineRole(const std::string& name) const {
    auto user = findUserIn(onlineUsers(), name);
    return user ? std::optional<int>(user->role()) : std::nullopt;
}

// The online role can confirm a moderator but not rule one out: without a matching bit the name
// list still decides.
bool Channel::isUserModerator(const std::string& name) const {
    if (name.empty()) return false;
    auto role = onlineRole(name);
    if (role && (*role & kChannelRoleModeratorMask)) return true;
    return moderators_.sortedIndex(textOrder(), name) != kNotFound;
}

bool Channel::isUserAdmin(const std::string& name) const {
    if (name.empty()) return false;
    auto role = onlineRole(name);
    if (role && (*role & kChannelRoleAdminMask)) return true;
    return admins_.sortedIndex(textOrder(), name) != kNotFound;
}

// For an online user the role alone decides, even if the name is in the trusted list. That list is
// asked only about users who are not online.
bool Channel::isUserTrusted(const std::string& name) const {
    if (name.empty()) return false;
    if (auto role = onlineRole(name)) return ChannelUser::isTrusted(*role);
    return trustedUsers_.sortedIndex(textOrder(), name) != kNotFound;
}

bool Channel::isUserOwner(const std::string& name) const {
    auto ownerName = owner();
    return !name.empty() && ownerName && text::equalsIgnoreCase(*ownerName, name);
}

// Puts the mask together from the separate tests. The muted bit comes from the paged muted list,
// not from the bit in the user's online entry.
int Channel::rolesForUser(const std::string& name) const {
    int roles = 0;
    if (isUserModerator(name)) roles |= ChannelRoleModerator;
    if (isUserTrusted(name)) roles |= ChannelRoleTrusted;
    if (isUserOwner(name)) roles |= ChannelRoleOwner;
    if (isUserAdmin(name)) roles |= ChannelRoleAdmin;
    if (isUserMutedEx(name)) roles |= ChannelRoleMuted;
    return roles;
}

// Stores the whole mask in the online entry, adding one if the user has none, and then brings the
// staff lists into line. Moderator, trusted and admin names are added or removed; the owner is
// only set, so a mask without the owner bit leaves the present owner alone. The paged muted list
// is not changed.
void Channel::setRoles(int roles, const std::string& name) {
    if (name.empty()) return;
    {
        // Search and insertion are one step, so that no name is listed twice.
        auto list = onlineUsers();
        std::lock_guard lock(*list);
        auto probe = ChannelUser::initWithName(name);
        int64_t index = list->sortedIndex(getChannelUserCompareBlock(), probe);
        auto user = index == kNotFound ? probe : list->get(index);
        if (index == kNotFound) list->addSorted(probe, getChannelUserCompareBlock());
        user->setRole(roles);
    }
    if (roles & ChannelRoleModerator)
        addModerator(name);
    else
        removeModerator(name);
    if (roles & ChannelRoleOwner) setOwner(name);
    if (roles & ChannelRoleTrusted)
        addTrusted(name);
    else
        removeTrusted(name);
    if (roles & ChannelRoleAdmin)
        addAdmin(name);
    else
        removeAdmin(name);
}

// ---- Paged blocked and muted users --------------------------------------------------

void Channel::addBlockedUserEx(const std::shared_ptr<BlockedUserEntry>& entry) {
    PagedList<BlockedUserEntry>::add(*blockedUsersEx_.get(), entry, "blocked", "block");
}

void Channel::removeBlockedUserEx(const std::string& name) {
    PagedList<BlockedUserEntry>::remove(*blockedUsersEx_.get(), name);
}

bool Channel::isUserBlockedEx(const std::string& name) const {
    return PagedList<BlockedUserEntry>::contains(*blockedUsersEx_.get(), name);
}

std::vector<std::shared_ptr<BlockedUserEntry>> Channel::getBlockedUsersEx() const {
    return blockedUsersEx_.get()->getArray();
}

void Channel::resetBlockedEx() { blockedUsersEx_.get()->reset(); }

void Channel::addMutedUserEx(const std::shared_ptr<MutedUserEntry>& entry) {
    PagedList<MutedUserEntry>::add(*mutedUsersEx_.get(), entry, "muted", "mute");
}

void Channel::removeMutedUserEx(const std::string& name) { PagedList<MutedUserEntry>::remove(*mutedUsersEx_.get(), name); }

bool Channel::isUserMutedEx(const std::string& name) const {
    return PagedList<MutedUserEntry>::contains(*mutedUsersEx_.get(), name);
}

std::vector<std::shared_ptr<MutedUserEntry>> Channel::getMutedUsersEx() const { return mutedUsersEx_.get()->getArray(); }

void Channel::resetMutedEx() { mutedUsersEx_.get()->reset(); }

// ---- The signed-in user's roles -----------------------------------------------------

void Channel::setRoles(int roles) {
    myRoles_ = roles;
    std::string me = ContactModelHost::current()->username();
    if (roles & ChannelRoleModerator) {
        addModerator(me);
        setIsModerator(true);
        setMute(false);
    } else {
        removeModerator(me);
        setIsModerator(false);
    }
    if (roles & ChannelRoleOwner) {
        setOwner(me);
        setIsMine(true);
        setMute(false);
    } else {
        setIsMine(false);
    }
    if (roles & ChannelRoleTrusted)
        addTrusted(me);
    else
        removeTrusted(me);
    if (roles & ChannelRoleAdmin) {
        addAdmin(me);
        setIsAdmin(true);
        setMute(false);
    } else {
        removeAdmin(me);
        setIsAdmin(false);
    }
}

// Ownership counts through isMine, so an owner passes without being in the moderator or admin
// list.
bool Channel::canModerate() const {
    std::string me = ContactModelHost::current()->username();
    return isUserModerator(me) || isUserAdmin(me) || isMine();
}

bool Channel::amITrusted() const { return canModerate() || isUserTrusted(ContactModelHost::current()->username()); }

// The first match wins, so an owner who is also an admin gets "owner.png". The trust test must
// come before the Kurat test, or trusted users would get the untrusted image. An offline channel
// has no role image.
std::optional<std::string> Channel::imageNameForRole() const {
    if (!isOnline()) return std::nullopt;
    if (isMine()) return "owner.png";
    if (isAdmin()) return "admin.png";
    if (isModerator()) return "moderator.png";
    if (amITrusted()) return std::nullopt;
    if (isKurat()) return "untrusted.png";
    return std::nullopt;
}

std::shared_ptr<Profile> Channel::requestProfile() { return requestProfileFor(name()); }

// Returns what is cached at this moment, so the call that starts a fetch itself returns null. A
// fetch starts only when all pictures are to be shown, this name has not been requested before and
// the build is not mesh; the request check keeps repeated calls from asking again.
std::shared_ptr<Profile> Channel::requestProfileFor(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    const auto host = ContactModelHost::current();
    const auto profiles = host->profileList();
    if (!profiles) return nullptr;
    auto cached = profiles->getChannelProfile(*name);
    if (!cached && TovikConfig::get()->showAllPictures() && !profiles->profileWasRequested(*name, ContactTypeChannel) &&
        !Version::isMesh())
        host->getChannelProfileMetaData(*name);
    return cached;
}

}  // namespace tovik
