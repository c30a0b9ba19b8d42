/*
 * Keeps the changing state of a group conversation: its label, its split between connected and
 * offline members, and its combined picture. Connection events pass through the channel's
 * connected list and the offline list together, so that a member who drops out moves across and
 * one who leaves disappears from both. The label falls back from the given name to the
 * participants, and the picture is built from the thumbnails already cached. Account names,
 * contacts and downloads come from the installed host. Where both user lists are locked, the
 * offline one comes first.
 */
#include "contacts/Conversation.h"

#include <fmt/format.h>

#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "contacts/PictureCache.h"
#include "contacts/Profile.h"
#include "contacts/ProfileJsonValues.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"

namespace tovik {

namespace {

// Counted in UTF-16 units over the names gathered so far plus the next one; the comma before that
// name and the " +N" ending are not counted.
constexpr int64_t kDisplayNameLength = 30;
constexpr double kPictureSide = 47;
constexpr size_t kPictureTiles = 4;
constexpr const char* kUserPlaceholder = "UserPlaceholder.png";
constexpr const char* kChannelPlaceholder = "ChannelPlaceholder.png";

// Binary search with a throwaway user as the probe, so the list must be sorted by the same
// getCbName order that addSorted is given below. Gives kNotFound when the name is absent.
int64_t indexOfUser(const Channel::UserList& users, const std::string& name) {
    return users.sortedIndex(ChannelUser::getCbName(), ChannelUser::initWithName(name));
}

}  // namespace

Conversation::Conversation(std::string conversationId, std::string conversationName, std::optional<Names> participants,
                           int usersCount, std::string invitedBy, int invitedOn)
    : Channel(ContactTypeConversation),
      conversationName_(std::move(conversationName)),
      participants_(std::move(participants)),
      invitedBy_(std::move(invitedBy)),
      invitedOn_(invitedOn),
      offlineUsers_(std::make_shared<UserList>()) {
    setName(std::move(conversationId));
    setTotalCount(usersCount);
    setAlerts(3);
}

std::shared_ptr<Conversation> Conversation::initWithId(std::string conversationId, std::string conversationName,
                                                       std::optional<Names> participants, int usersCount,
                                                       std::string invitedBy, int invitedOn) {
    return std::make_shared<Conversation>(std::move(conversationId), std::move(conversationName),
                                          std::move(participants), usersCount, std::move(invitedBy), invitedOn);
}

std::shared_ptr<Contact> Conversation::clone() const {
    auto copy = initWithId(name().value_or(std::string()), conversationName(), participants(), totalCount(),
                           invitedBy(), invitedOn());
    copy->copyFrom(*this);
    copyChannel(copy);
    copy->setRemoved(removed());
    copy->setLeaveCommandTime(leaveCommandTime());
    // Refills the copy's own list instead of sharing the pointer, so later moves between the lists
    // of one conversation leave the other's alone.
    copy->setOfflineUserList(offlineUsers_->getArray());
    return copy;
}

// A given name wins; otherwise the participants other than the account's user are joined. With
// participants ann (the account), bob and carol, no contact entries and a total of 5, the result
// is "bob, carol +2".
std::string Conversation::displayName() const {
    std::string given = conversationName();
    if (!given.empty()) return given;
    auto names = participants();
    if (!names) return SystemHelper::localize("conversation_name_placeholder");
    const auto host = ContactModelHost::current();
    std::string own = host->accountUsername();
    std::string text;
    int appended = 0;
    for (const std::string& participant : *names) {
        if (text::equalsIgnoreCase(participant, own)) continue;
        const auto contacts = host->contactList();
        auto user = contacts ? contacts->getUser(participant) : nullptr;
        std::string shown = user ? user->displayName() : participant;
        if (shown.empty()) continue;
        if (appended > 0) {
            // Stops at the first name that does not fit, without trying shorter ones after it: 24
            // + 6 units still fit, 25 + 6 do not. The first name skips this test, so a long one is
            // shown whole.
            if (text::utf16Length(text) + text::utf16Length(shown) > kDisplayNameLength) break;
            text += ", ";
        }
        text += shown;
        ++appended;
    }
    if (appended == 0) return host->displayName();
    // The extra 1 is the signed-in user, who is skipped above but is part of the total.
    if (totalCount() > appended + 1) text += fmt::format(" +{}", totalCount() - appended - 1);
    return text;
}

bool Conversation::updateConversationName(const std::string& name, const std::optional<Names>& participants,
                                          int usersCount) {
    std::string current = conversationName();
    // Participants are compared only when both names are empty, because displayName reads them
    // only without a given name. With an unchanged count and the same non-empty name, nothing is
    // stored.
    if (usersCount == totalCount() &&
        ((!name.empty() && name == current) || (name.empty() && current.empty() && participants == this->participants())))
        return false;
    setConversationName(name);
    setParticipants(participants);
    setTotalCount(usersCount);
    return true;
}

void Conversation::setOfflineUserList(const std::vector<std::shared_ptr<ChannelUser>>& users) {
    // Held over the reset and the refill, so that no thread taking this lock meets a half-filled
    // list.
    std::lock_guard guard(*offlineUsers_);
    offlineUsers_->reset();
    for (const auto& user : users) offlineUsers_->addSorted(user, ChannelUser::getCbName());
}

void Conversation::addOfflineUsers(const nlohmann::json& names, bool checkOnlineList) {
    if (!names.is_array()) return;
    std::lock_guard guard(*offlineUsers_);
    for (const auto& entry : names) {
        if (!entry.is_string()) continue;
        std::string name = entry.get<std::string>();
        auto user = ChannelUser::initWithName(name, 0);
        if (checkOnlineList && indexOfUser(*onlineUsers(), name) != kNotFound) continue;
        user->setOffline(true);
        // Keeps names unique: ["bob", "bob"] adds one member.
        if (indexOfUser(*offlineUsers_, name) != kNotFound) continue;
        offlineUsers_->addSorted(user, ChannelUser::getCbName());
    }
}

void Conversation::removeOfflineUsers(const nlohmann::json& users) {
    if (!users.is_array()) return;
    std::lock_guard guard(*offlineUsers_);
    for (const auto& entry : users) {
        // Points into the caller's array, at the entry itself or at its "n" value; entries of
        // other shapes are skipped.
        const nlohmann::json* name = &entry;
        if (entry.is_object()) {
            auto found = entry.find("n");
            if (found == entry.end()) continue;
            name = &*found;
        }
        if (!name->is_string()) continue;
        int64_t index = indexOfUser(*offlineUsers_, name->get<std::string>());
        if (index != kNotFound) offlineUsers_->removeAtIndex(index);
    }
}

void Conversation::removeDisconnectedUsers(const nlohmann::json& names) {
    if (!names.is_array()) return;
    nlohmann::json connected = nlohmann::json::array();
    {
        // Picks out the connected names before the base call takes them off the list. The block
        // releases this lock before addOfflineUsers takes the offline one, which keeps the lock
        // order. Given ["bob", "eve"] with only bob connected, only bob becomes offline.
        auto online = onlineUsers();
        std::lock_guard guard(*online);
        for (const auto& entry : names) {
            if (entry.is_string() && indexOfUser(*online, entry.get<std::string>()) != kNotFound)
                connected.push_back(entry);
        }
    }
    Channel::removeDisconnectedUsers(connected);
    addOfflineUsers(connected, false);
}

void Conversation::addConnectedUsers(const nlohmann::json& users) {
    Channel::addConnectedUsers(users);
    removeOfflineUsers(users);
}

void Conversation::onUsersLeft(const nlohmann::json& names) {
    // Names the base version explicitly: this class's override would put the users on the offline
    // list.
    Channel::removeDisconnectedUsers(names);
    removeOfflineUsers(names);
}

bool Conversation::isUserSubscribed(const std::string& name) const {
    return indexOfUser(*onlineUsers(), name) != kNotFound || indexOfUser(*offlineUsers_, name) != kNotFound;
}

// ---- The group picture ------------------------------------------------------------

bool Conversation::subscribersChanged(const nlohmann::json& subscribers) const {
    // Without an earlier picture every list counts as changed, and so does the same set of names
    // in another order.
    auto current = arraySubscribers_.get();
    if (!subscribers.is_array() || !current || subscribers.size() != current->size()) return true;
    for (size_t index = 0; index < current->size(); ++index) {
        const auto& entry = subscribers[index];
        if (!entry.is_string() || entry.get_ref<const std::string&>() != (*current)[index]) return true;
    }
    return false;
}

bool Conversation::containsSubscriber(const std::string& name) const {
    auto current = arraySubscribers_.get();
    return current && std::any_of(current->begin(), current->end(),
                                  [&](const std::string& subscriber) { return text::equalsIgnoreCase(subscriber, name); });
}

std::shared_ptr<const kit::Image> Conversation::profileImage() {
    if (auto cached = PictureCache::current()->imageFromKey(name())) return cached;
    // The null argument keeps the stored subscribers. The result is cached under the name, so the
    // next call ends at the line above.
    if (isOnline() && arraySubscribers_.get()) return generateConversationImage(nullptr);
    return ThemeSettings::imageNamed(kChannelPlaceholder);
}

std::shared_ptr<const kit::Image> Conversation::generateConversationImage(const nlohmann::json& subscribers) {
    if (subscribers.is_array() && !subscribers.empty()) arraySubscribers_.set(profile_json::textList(&subscribers));
    Names names = arraySubscribers_.get().value_or(Names());
    // Null when no shared pointer owns the object; the picture is still made and cached, but
    // downloads and the announcement are left out.
    std::shared_ptr<Contact> self = weak_from_this().lock();
    const auto host = ContactModelHost::current();
    const auto cache = PictureCache::current();
    std::vector<std::shared_ptr<const kit::Image>> pictures;
    // Runs over all subscribers, not just the first four, so later thumbnails are fetched too and
    // can fill a tile when earlier ones are missing.
    for (const std::string& subscriber : names) {
        auto profile = User::requestProfileFor(subscriber);
        std::string thumbnail = profile ? profile->pictureThumbnailUrl() : std::string();
        if (thumbnail.empty()) continue;
        if (auto picture = cache->imageFromKey(thumbnail))
            pictures.push_back(std::move(picture));
        else if (self)
            host->downloadImageAsync(thumbnail, self);
    }
    while (pictures.size() < std::min(names.size(), kPictureTiles)) pictures.push_back(ThemeSettings::imageNamed(kUserPlaceholder));
    // Placeholders follow the pictures found: six subscribers with two cached thumbnails give two
    // pictures, two placeholders and a count of 6. The list is empty only when there are no
    // subscribers.
    std::shared_ptr<const kit::Image> combined;
    if (!pictures.empty())
        combined = SystemHelper::imageByCombiningImages(pictures, {kPictureSide, kPictureSide},
                                                        static_cast<int64_t>(names.size()));
    // Returned before the store below, since a cached placeholder would be found first by
    // profileImage and hide a later real picture.
    if (!combined) return ThemeSettings::imageNamed(kChannelPlaceholder);
    // Stored before the announcement, so that whoever reacts to it finds the new picture in the
    // cache.
    cache->storeImage(combined, name());
    if (self) host->cachedImageAvailable(self);
    return combined;
}

}  // namespace tovik
