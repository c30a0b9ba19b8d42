#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/BlockedChannelEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/Contact.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactKeys.h"
#include "contacts/ContactNameIndex.h"
#include "contacts/Crosslink.h"
#include "foundation/LockedField.h"
#include "contacts/User.h"
#include "foundation/Counter.h"
#include "foundation/Queue.h"
#include "foundation/Vector.h"

namespace tovik {

class DataContainer;
class Group;
class GroupChannel;

// The signed-in account's contact list in memory: users, channels, groups and group
// channels, the ad hoc conversations, and the side lists (ignored and muted users,
// invitations both ways, trending and blocked channels, pending deletes, the
// enterprise connect lists, crosslinks), the enterprise profile and the versions.
//
// Read and changed from every thread. Each inner list is a Vector with its own
// recursive lock; an operation that reads more than one element, or reads and then
// changes, holds that lock for the whole step. Where two locks are needed the
// contacts lock comes first (add() takes the ignore, trending and blocked locks
// under it; the incoming contact invitations are changed under it). Lists handed
// out are snapshots. The hub replaces the whole object under its own lock.
//
// Definitions: ContactList.cpp (construction, versions, lookups, changes, typed
// lists), ContactListStore.cpp (the stored document), ContactListConversations.cpp,
// ContactListContactData.cpp, ContactListBatch.cpp, ContactListInvitations.cpp,
// ContactListSideLists.cpp (ignored, muted, blocked, trending), ContactListMesh.cpp
// (enterprise connect lists).
class ContactList {
public:
    using Contacts = Vector<std::shared_ptr<Contact>>;
    using Names = Vector<std::string>;
    using ChannelInvitations = Vector<std::shared_ptr<ChannelInvitation>>;
    using ContactInvitations = Vector<std::shared_ptr<ContactInvitation>>;

    // The most contact invitations an add leaves dropping nothing, and the size a
    // clean-up trims to; the age after which a clean-up drops them (seconds).
    static constexpr int64_t kMaxContactInvites = 200;
    static constexpr double kContactInviteMaxAge = 2592000;
    static constexpr int64_t kMaxMutedUsers = 1000;
    static constexpr int64_t kMaxBlockedChannels = 100;

    ContactList() = default;
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;

    // ---- Versions and the enterprise profile ----------------------------------------
    // Raises the contact list version ("clts", seconds since 1970); never lowers it.
    void setTimeStamp(double seconds);
    double getTimeStamp() const { return timestamp_; }
    // The version as a local date (medium) and time (long), for log lines.
    std::string getTimeStampString() const;
    void updateConversationsTimestamp(int32_t timestamp);
    int32_t conversationsTimestamp() const { return conversationsTimestamp_; }
    void setConversationsTimestamp(int32_t timestamp) { conversationsTimestamp_ = timestamp; }
    std::optional<std::string> meshFullName() const { return fullName_.get(); }
    void setMeshFullName(std::optional<std::string> text) { fullName_.set(std::move(text)); }
    std::optional<std::string> meshJobTitle() const { return jobTitle_.get(); }
    void setMeshJobTitle(std::optional<std::string> text) { jobTitle_.set(std::move(text)); }
    std::optional<std::string> meshCompanyLogo() const { return companyLogo_.get(); }
    void setMeshCompanyLogo(std::optional<std::string> text) { companyLogo_.set(std::move(text)); }
    std::optional<std::string> meshCompanyName() const { return companyName_.get(); }
    void setMeshCompanyName(std::optional<std::string> text) { companyName_.set(std::move(text)); }
    Counter& pendingCounterNew() { return pendingCounterNew_; }

    // ---- Compare blocks -------------------------------------------------------------
    // Contacts by generated id, ignoring case.
    static Contact::CompareBlock getCbContactId();
    // Names ignoring case (the enterprise connect lists).
    static Comparator<std::string> getCbText();
    // Contacts by name ignoring case, whatever their kind (the conversations search).
    static Contact::CompareBlock getCbName();

    // ---- Lookups (the stored objects) -----------------------------------------------
    // The contact of that name (ignoring case) and type; conversations for type 4 and
    // for a channel name beginning "c##".
    std::shared_ptr<Contact> getContact(const std::string& name, int contactType) const;
    std::shared_ptr<User> getUser(const std::string& name) const;
    std::shared_ptr<Group> getGroup(const std::string& name) const;
    std::shared_ptr<GroupChannel> getGroupChannel(const std::string& name) const;
    std::shared_ptr<Contact> getConversation(const std::string& conversationId) const;
    // The channel; else (enterprise) the group channel; else the conversation.
    std::shared_ptr<Channel> getChannel(const std::string& name) const;
    // The channel; with the flag also the conversation, then the trending channel
    // (consumer) or the group channel (enterprise).
    std::shared_ptr<Channel> getChannel(const std::string& name, bool checkOtherLists) const;
    std::shared_ptr<Contact> find(const std::shared_ptr<Contact>& contact) const;
    // A contact whose id equals ignoring case, else a conversation whose id equals exactly.
    std::shared_ptr<Contact> findById(const std::string& contactId) const;
    bool hasContact(const std::shared_ptr<Contact>& contact) const;
    template <class Kind>
    bool hasContactOfType() const {
        auto held = contacts_.getArray();
        for (const auto& contact : held) {
            if (dynamic_cast<const Kind*>(contact.get())) return true;
        }
        return false;
    }
    std::shared_ptr<Crosslink> getCrosslink(const std::string& identifier) const;
    // Keeps the crosslink in identifier order.
    void addCrosslink(const std::shared_ptr<Crosslink>& crosslink);
    // "echo" or "voices", ignoring case.
    static bool isEchoName(const std::optional<std::string>& name);
    // A conversation id: a name beginning "c##".
    static bool isConversationName(const std::optional<std::string>& name);

    // ---- Changes --------------------------------------------------------------------
    // NO for a contact already held (same name ignoring case and type) and for a
    // conversation id offered as a channel. A user leaves the ignore list, a channel
    // the trending and blocked lists.
    bool add(const std::shared_ptr<Contact>& contact);
    // Also drops the user's first incoming contact invitation and first outgoing
    // channel invitation, and the contact's profile unless it is the signed-in user.
    bool remove(const std::shared_ptr<Contact>& contact);
    bool addConversation(const std::shared_ptr<Contact>& conversation, int32_t conversationsTimestamp);
    // Users and channels (group channels too) offline, then the conversations.
    void resetUsersStatuses();
    // Empties the invitations, trending, pending deletes, enterprise lists and
    // crosslinks; contacts, conversations, ignored, muted and blocked stay.
    void reset();

    // ---- Typed lists, counts and copies (snapshots in list order) -------------------
    std::shared_ptr<Contacts> getContacts() const { return contacts_.copy(); }
    std::shared_ptr<Contacts> getUsers() const;
    // Every contact that is not a user: channels, groups and group channels.
    std::shared_ptr<Contacts> getChannels() const;
    int64_t getUserCount() const;
    int64_t getChannelCount() const;
    std::shared_ptr<Queue<std::shared_ptr<Contact>>> getContactsQueue() const;
    // A clone of each contact.
    std::shared_ptr<Contacts> getContactsCopy() const;
    // A snapshot of the contacts, taken under their lock.
    std::vector<std::shared_ptr<Contact>> getContactsDirect() const { return contacts_.getArray(); }
    std::vector<std::shared_ptr<Contact>> getAllConversations() const { return conversations_.getArray(); }
    // Group channels in the enterprise edition, else groups; under the contacts lock.
    std::vector<std::shared_ptr<Contact>> getGroupObjects() const;
    // Contacts with an unconfirmed change.
    std::shared_ptr<Contacts> getPendingContacts() const;
    // Unplayed messages over the contacts of that type.
    int64_t getPendingMessagesCountWithType(int contactType) const;

    // ---- Stored forms ---------------------------------------------------------------
    // Rebuilds the list from a contact list document (the sign-in reply's or the
    // stored one; a {"buddy_list": {...}} wrapper is taken off), marking or adding
    // the owned channels (names or {"name": ...}) and marking the moderated ones
    // (exact names); nulls for none. Channels take the run-time state and presence
    // of the channel of that name held before; users take its delivery lists only
    // (a reloaded user starts offline); unconfirmed changes carry over. A document
    // that is not an object (a stored text that did not parse) keeps what was held
    // and marks the list as failed to load. Takes the contacts lock, then the side
    // lists' locks one at a time (ContactListStore.cpp, like the writer).
    void loadContacts(const nlohmann::json& document, const nlohmann::json& channels,
                      const nlohmann::json& channelsModerating);
    // YES from a load whose document was not an object until the next load of one.
    // Whoever saves the list must neither store nor upload toJSON() meanwhile: it
    // would replace the account's list with what happens to be held.
    bool loadFailed() const { return loadFailed_; }
    // The stored document of the list's content: users and channels with their
    // groups as tags, the consumer edition's side lists, the version.
    nlohmann::json toJSON();
    // That document's text, as its dump() writes it, made without the document.
    std::string toJSONText();
    // The contact data document {"contactDataList": [...]}, one object per contact
    // in list order (ContactListContactData.cpp). Works on a snapshot of the
    // contacts and reads channel profiles after the contacts lock is released.
    nlohmann::json contactDataToJSON() const;
    // Merges the conversation objects into the conversations (held ones are updated
    // in place, unlisted ones removed) and sets the conversations version; "removed"
    // marks of new ones may come from the cached (stored) array.
    // (ContactListConversations.cpp, like the writer.)
    void loadConversations(const nlohmann::json& conversations, int32_t timestamp, const nlohmann::json& cachedList);
    // {"cts": version, "conversations": [...]}.
    nlohmann::json conversationsToJSON() const;
    // Every online conversation whose last picture shows the user makes a new one.
    void updateConversationImageForChangedUser(const std::string& username) const;

    // ---- Batch update, rollback and pending counters (ContactListBatch.cpp) --------
    // All under the contacts lock, over the contacts list only (never conversations).
    // Takes the snapshot of users and of online or connecting channels and group
    // channels, replacing any earlier one.
    void beginUpdate();
    // Fills the queues (nullptr ignores additions) with the contacts to subscribe to
    // and (when both are given) those to drop, carries state and status from the
    // snapshot's objects to the reloaded ones, and drops the snapshot.
    void endUpdate(Queue<std::shared_ptr<Contact>>* connect, Queue<std::shared_ptr<Contact>>* disconnect);
    // Undoes unconfirmed changes and restores pending deletes; YES when a change was
    // rolled back. Takes the profile lock (through remove) under the contacts lock.
    bool rollBackPendingChanges();
    bool addPendingDelete(const std::shared_ptr<Contact>& contact);
    std::shared_ptr<Contact> removePendingDelete(const std::shared_ptr<Contact>& contact);
    void resetPendingDeletes();
    int64_t getPendingMessagesCount() const;
    bool resetNewPendingMessages(const std::shared_ptr<Contact>& contact);
    bool resetAllNewPendingMessages();
    bool resetAllPendingMessages(DataContainer* newPendingChanged);
    void resetRetryHistoryItems();
    void resetRetryHistoryItems(int historyItemType);
    void resetPendingHistoryItems();

    // ---- Incoming channel invitations (ContactListInvitations.cpp) ------------------
    void addIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    void removeIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    std::shared_ptr<ChannelInvitation> getIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& probe) const;
    bool hasIncomingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) const;
    std::shared_ptr<ChannelInvitations> getIncomingChannelInvites() const { return incomingChannelInvites_.copy(); }
    int64_t getIncomingChannelInviteCount() const { return incomingChannelInvites_.size(); }
    // Gives an invitation without a time stamp the current time first.
    nlohmann::json incomingChannelInvitesToJson();

    // ---- Outgoing channel invitations (by invited user, ignoring case) --------------
    void addOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation);
    int64_t indexOfOutgoingChannelInvite(const std::string& username) const;
    bool hasOutgoingChannelInvite(const std::string& username) const;
    std::shared_ptr<ChannelInvitation> getOutgoingChannelInvite(const std::string& username) const;
    void removeOutgoingChannelInvite(const std::string& username);
    // Removes and answers every invitation for that user, in list order.
    std::vector<std::shared_ptr<ChannelInvitation>> extractOutgoingChannelInvitations(const std::string& username);
    int64_t getOutgoingChannelInviteCount() const { return outgoingChannelInvites_.size(); }
    std::shared_ptr<ChannelInvitations> getOutgoingChannelInvites() const { return outgoingChannelInvites_.copy(); }
    nlohmann::json outgoingChannelListToJson() const;

    // ---- Outgoing contact invitations (by code, ignoring case; newest first) --------
    void addOutgoingContactInvite(const std::shared_ptr<ContactInvitation>& invitation);
    int64_t indexOfOutgoingContactInvite(const std::string& code) const;
    bool hasOutgoingContactInvite(const std::string& code) const;
    std::shared_ptr<ContactInvitation> getOutgoingContactInvite(const std::string& code) const;
    // Counts one use down and drops the invitation without uses left; answers it.
    std::shared_ptr<ContactInvitation> removeOutgoingContactInvite(const std::string& code);
    int64_t getOutgoingContactInviteCount() const { return outgoingContactInvites_.size(); }
    std::shared_ptr<ContactInvitations> getOutgoingContactInvites() const { return outgoingContactInvites_.copy(); }
    void cleanupOutgoingContactInvites();
    nlohmann::json outgoingContactInviteListToJson() const;

    // ---- Incoming contact invitations (by code, ignoring case; newest first) --------
    void addIncomingContactInvite(const std::shared_ptr<ContactInvitation>& invitation);
    int64_t indexOfIncomingContactInvite(const std::string& code) const;
    bool hasIncomingContactInvite(const std::string& code) const;
    std::shared_ptr<ContactInvitation> getIncomingContactInvite(const std::string& code) const;
    std::shared_ptr<ContactInvitation> removeIncomingContactInviteByCode(const std::string& code);
    std::shared_ptr<ContactInvitation> removeIncomingContactInviteByUsername(const std::string& username);
    int64_t getIncomingContactInviteCount() const { return incomingContactInvites_.size(); }
    std::shared_ptr<ContactInvitations> getIncomingContactInvites() const { return incomingContactInvites_.copy(); }
    void cleanupIncomingContactInvites();
    nlohmann::json incomingContactInvitesToJson() const;

    // ---- Ignored users, ignoring case (ContactListSideLists.cpp) --------------------
    void addIgnore(const std::string& name);
    // Adds the names not held, then sorts the whole list ignoring case.
    void addIgnores(const std::vector<std::string>& names);
    bool removeIgnore(const std::string& name);
    void removeIgnores(const std::vector<std::string>& names);
    bool isIgnored(const std::string& name) const;
    std::shared_ptr<Names> getIgnores() const { return ignores_.copy(); }
    void resetIgnores() { ignores_.reset(); }

    // ---- Muted users, exact names, at most kMaxMutedUsers ---------------------------
    void addMuted(const std::string& name);
    void addMutedUsers(const std::vector<std::string>& names);
    bool removeMuted(const std::string& name);
    void removeMutedUsers(const std::vector<std::string>& names);
    bool isUserMuted(const std::string& name) const;
    std::shared_ptr<Names> getMutedUsers() const { return mutedUsersList_.copy(); }
    void resetMutedUsers() { mutedUsersList_.reset(); }

    // ---- Blocked channels, at most kMaxBlockedChannels, in name order ---------------
    void addBlockedChannel(const std::string& name);
    void removeOldestBlockedChannel();
    void removeBlockedChannel(const std::string& name);
    bool isChannelBlocked(const std::string& name) const;
    std::shared_ptr<Vector<std::shared_ptr<BlockedChannelEntry>>> getBlockedChannels() const {
        return blockedChannels_.copy();
    }
    void showBlockedChannels() const;
    // The stored form: {"name": ...} per entry, oldest first.
    nlohmann::json blockedChannelsToJson() const;

    // ---- Trending channels ----------------------------------------------------------
    bool addTrendingChannel(const std::shared_ptr<Channel>& channel);
    // Sets the given channel offline and drops the held equal one.
    void removeTrendingChannel(const std::shared_ptr<Channel>& channel);
    void removeAllTrendingChannels() { trendingChannels_.reset(); }
    // Keeps the trending channels that are online and not in the contact list.
    void removeTrendingDisconnectedChannels();
    std::shared_ptr<Channel> getTrendingChannel(const std::string& name) const;
    std::shared_ptr<Vector<std::shared_ptr<Channel>>> getTrendingChannels() const { return trendingChannels_.copy(); }

    // ---- Enterprise connect and disconnect lists (ContactListMesh.cpp) --------------
    // Channel names ignoring case, per account in the configuration; loading and
    // applying do nothing in the consumer edition.
    void loadMeshConnectList();
    void loadMeshDisconnectList();
    // Enables the connected channels; disables the disconnected ones that may be
    // disconnected. Names without a channel leave the list.
    void applyMeshConnectList();
    void applyMeshDisconnectList();
    bool meshConnectedListContainsChannel(const std::string& name) const;
    bool meshDisconnectedListContainsChannel(const std::string& name) const;
    void addMeshConnectedChannel(const std::string& name);
    void addMeshDisconnectedChannel(const std::string& name);
    void removeMeshConnectedChannel(const std::string& name);
    void removeMeshDisconnectedChannel(const std::string& name);
    // Writes the list into the configuration under the active account's key and saves it.
    void updateMeshConnectList();
    void updateMeshDisconnectList();

private:
    // Orders a contact against a name key and kind as the list does, by its own key.
    static int compareToName(const Contact& contact, std::string_view key, int contactType);
    // The contact of that name key and kind, or nullptr.
    std::shared_ptr<Contact> contactNamed(std::string_view key, int contactType) const;
    // Inserts the contact before those that compare the same.
    void insertContact(const std::shared_ptr<Contact>& contact);
    // Removes every contact equal to this one (Contact::equals).
    void removeContact(const std::shared_ptr<Contact>& contact);
    // Contacts with their name keys and kinds (Contact::nameKey) place by place, and
    // Contact::keyChanges from before the first key was read.
    struct NamedContacts {
        std::vector<std::shared_ptr<Contact>> contacts;
        ContactKeys keys;
        uint64_t keyChanges;
    };
    // Each contact with its key, reading each key once.
    static NamedContacts withNameKeys(std::vector<std::shared_ptr<Contact>> contacts);
    // Replaces the contacts and their keys with those of these places (in list order,
    // ContactKeys::sortedOrder), in this order.
    void setContacts(NamedContacts contacts, const std::vector<uint32_t>& order);
    // Sorts the contacts in place, under their lock, unless no name changed since
    // their entries were read.
    void sortContacts();

    // Steps of the stored-form loader (ContactListStore.cpp).
    // The crosslinks of the document, held ones updated in place, in identifier order.
    std::vector<std::shared_ptr<Crosslink>> mergeCrosslinks(const nlohmann::json& elements) const;
    // Marks or adds the owned channels; under the contacts lock.
    void markOwnedChannels(const nlohmann::json& channels);
    // The consumer edition's side lists, each rebuilt under its own lock.
    void loadSideLists(const nlohmann::json& root);
    // Unconfirmed changes of the contacts held before go to their reloaded objects.
    void carryPendingChanges(const Contacts& pending) const;

    // One enterprise list with the configuration key of the active account.
    struct MeshList {
        Names& names;
        std::string key;
        void load() const;
        void store() const;
        bool contains(const std::string& name) const;
        void add(const std::string& name) const;
        void remove(const std::string& name) const;
    };
    MeshList meshConnected();
    MeshList meshDisconnected();
    void applyMeshList(const MeshList& list, bool connect);

    // The index of the first element the predicate accepts, under the list's lock;
    // kNotFound when none does.
    template <class T, class Predicate>
    static int64_t indexWhere(const Vector<T>& list, Predicate accept) {
        std::lock_guard lock(list);
        auto items = list.getArray();
        for (size_t index = 0; index < items.size(); ++index) {
            if (accept(items[index])) return static_cast<int64_t>(index);
        }
        return kNotFound;
    }
    // Removes and answers the first element the predicate accepts, under the list's
    // lock; nullptr when none does.
    template <class T, class Predicate>
    static T removeWhere(Vector<T>& list, Predicate accept) {
        std::lock_guard lock(list);
        int64_t index = indexWhere(list, accept);
        if (index == kNotFound) return nullptr;
        T found = list.get(index);
        list.removeAtIndex(index);
        return found;
    }
    std::shared_ptr<Contacts> contactsWhere(const std::function<bool(const Contact&)>& accept) const;
    // Adds a contact invitation unless its code is held; drops the oldest past the cap.
    static void addContactInvite(ContactInvitations& list, const std::shared_ptr<ContactInvitation>& invitation,
                                 const std::function<bool()>& refuse, const char* logName);
    // Sorts newest first, trims to the cap (the oldest go) and drops expired ones and
    // those the predicate marks.
    static void cleanupContactInvites(ContactInvitations& list,
                                      const std::function<bool(const std::shared_ptr<ContactInvitation>&)>& mark);

    // The position the next blocked channel takes: one counter for the process (the
    // loader of the stored form sets it), changed under a blocked channels list's lock.
    static std::atomic<int32_t> nextBlockedChannelPosition_;

    Contacts contacts_;
    // The key and kind of each contact of contacts_, place by place, as read when it
    // joined; under the contacts lock.
    ContactKeys searchKeys_;
    // The first contact of each key and kind of searchKeys_; changed under the
    // contacts lock, read under its own.
    ContactNameIndex namedContacts_;
    // Contact::keyChanges when every entry of searchKeys_ was last known to be its
    // contact's key and kind; while it is current a found entry needs no check
    // against its contact. Written under the contacts lock, read without it.
    std::atomic<uint64_t> keysCurrentAt_{0};
    Contacts conversations_;
    Contacts pendingDeleteList_;
    // The update snapshot, present between beginUpdate and endUpdate; under the contacts lock.
    std::optional<std::vector<std::shared_ptr<Contact>>> connectedContacts_;
    Names ignores_;
    Names mutedUsersList_;
    Vector<std::shared_ptr<BlockedChannelEntry>> blockedChannels_;
    Vector<std::shared_ptr<Channel>> trendingChannels_;
    ChannelInvitations incomingChannelInvites_;
    ChannelInvitations outgoingChannelInvites_;
    ContactInvitations incomingContactInvites_;
    ContactInvitations outgoingContactInvites_;
    Names meshConnectedChannels_;
    Names meshDisconnectedChannels_;
    Vector<std::shared_ptr<Crosslink>> arrayCrosslinks_;
    Counter pendingCounterNew_;
    std::atomic<double> timestamp_{0};
    std::atomic<bool> loadFailed_{false};
    std::atomic<int32_t> conversationsTimestamp_{0};
    LockedField<std::optional<std::string>> fullName_;
    LockedField<std::optional<std::string>> jobTitle_;
    LockedField<std::optional<std::string>> companyLogo_;
    LockedField<std::optional<std::string>> companyName_;
};

}  // namespace tovik
