#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/CompactText.h"
#include "foundation/FieldLock.h"
#include "foundation/LockedField.h"
#include "foundation/Queue.h"

namespace tovik {

class DataContainer;
class HistoryItem;
class NetworkAddress;
struct PendingCommand;
class Profile;
class RsaKeyPublic;

// Kinds of contact (the field cType).
enum ContactType : int {
    ContactTypeUser = 0,
    ContactTypeChannel = 1,
    ContactTypeGroup = 2,
    ContactTypeGroupChannel = 3,
    ContactTypeConversation = 4,
};

// Presence of a contact (the field status).
enum ContactStatus : int {
    ContactStatusOffline = 0,
    ContactStatusOnline = 1,
    ContactStatusBusy = 2,
    ContactStatusAway = 3,
    ContactStatusHeadphones = 4,
    ContactStatusConnecting = 5,
    ContactStatusStandby = 6,
};

// Capabilities the status reports under "f" (the field featureFlags).
enum ContactFeatureFlags : int {
    ContactFeatureOfflineAlerts = 0x1,
    ContactFeatureOfflineAudio = 0x2,
    ContactFeatureConversations = 0x4,
    ContactFeatureSendLocation = 0x8,
    ContactFeatureVoiceEncryption = 0x10,
};

// Platform bits (the field platform).
enum ContactPlatformBits : int {
    ContactPlatformDesktop = 0x1,
    ContactPlatformMobile = 0x2,
    ContactPlatformWindows = 0x10000,
    ContactPlatformBlackBerry = 0x20000,
    ContactPlatformAndroid = 0x40000,
    ContactPlatformIos = 0x80000,
    ContactPlatformRadioGateway = 0x100000,
};

// Kinds of stored message the service refused because the contact's inbox of that
// kind is full (the field inboxFull).
enum InboxFullBits : int {
    InboxFullVoice = 0x1,
    InboxFullAlert = 0x2,
    InboxFullImage = 0x4,
    InboxFullDefault = 0x8,
    InboxFullLocation = 0x10,
};

// The base of every party the user can talk to: users, channels, groups, group
// channels and conversations. It holds presence, capabilities, locations and key,
// the identity rules and the list orders, and the delivery bookkeeping of the
// contact (unplayed and retried messages, full inboxes, the tunnel switch, the
// reply window).
//
// Contacts are shared by the command thread, the transport thread, the voice
// engine queue and the main thread. Every field is read and written whole: numbers
// and flags are atomic, texts and object fields are LockedFields. No lock spans
// several fields, so a status update can be seen half done. The unplayed count and the tunnel counter are guarded by
// objectSync; each delivery list has a lock of its own for the contact's whole
// life; copyState() sets the target's lists while holding the target's object
// lock, which a group also holds around its member list. An operation never holds
// two list locks at once, and never calls a subclass while holding a list lock.
class Contact {
public:
    // -1 the first sorts before the second, 0 the same, 1 after. A missing contact
    // sorts after every contact, and the same as another missing one.
    using CompareBlock = Comparator<std::shared_ptr<Contact>>;
    using HistoryItemQueue = Queue<std::shared_ptr<HistoryItem>>;
    using AddressQueue = Queue<std::shared_ptr<NetworkAddress>>;

    explicit Contact(int contactType);
    virtual ~Contact();
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    static std::shared_ptr<Contact> initWithContactType(int contactType);
    static std::shared_ptr<Contact> initWithName(std::optional<std::string> name, int contactType);

    // ---- Fields -------------------------------------------------------------------
    std::optional<std::string> name() const;
    // Also computes the name's comparison key.
    void setName(std::optional<std::string> name);
    std::optional<std::string> fullName() const { return fullName_.get(); }
    // For a reader of many contacts, which would copy each text: fn gets the text in
    // place (a std::optional<std::string_view>) under the field's lock, and must take
    // no other lock.
    template <class Fn>
    auto readName(Fn fn) const {
        return name_.read([&fn](const NameAndKey& name) { return fn(name.text.view()); });
    }
    template <class Fn>
    auto readFullName(Fn fn) const {
        return fullName_.readInPlace(fn);
    }
    template <class Fn>
    auto readCId(Fn fn) const {
        return cId_.readInPlace(fn);
    }
    // Ask the processor to fetch the name's field, and the blocks of the name, full
    // name and id, which lie apart from the contact, for a reader of many contacts
    // that will soon read them.
    void prefetchName() const { __builtin_prefetch(&name_); }
    void prefetchTexts() const {
        name_.read([](const NameAndKey& name) { name.text.prefetch(); });
        fullName_.prefetch();
        cId_.prefetch();
    }
    void setFullName(std::optional<std::string> fullName) { fullName_.set(std::move(fullName)); }
    std::optional<std::string> emailAddress() const { return emailAddress_.get(); }
    void setEmailAddress(std::optional<std::string> email) { emailAddress_.set(std::move(email)); }
    std::optional<std::string> phoneNumber() const { return phoneNumber_.get(); }
    void setPhoneNumber(std::optional<std::string> phone) { phoneNumber_.set(std::move(phone)); }
    std::optional<std::string> cId() const { return cId_.get(); }
    void setCId(std::optional<std::string> cId) { cId_.set(std::move(cId)); }

    int cType() const { return cType_; }
    void setCType(int cType);
    int status() const { return status_; }
    virtual void setStatus(int status) { status_ = status; }
    int platform() const { return platform_; }
    void setPlatform(int platform) { platform_ = platform; }
    int version() const { return version_; }
    void setVersion(int version) { version_ = version; }
    int featureFlags() const { return featureFlags_; }
    void setFeatureFlags(int featureFlags) { featureFlags_ = featureFlags; }
    int codecMask() const { return codecMask_; }
    int connectionRank() const { return connectionRank_; }
    void setConnectionRank(int rank) { connectionRank_ = rank; }
    int imageSupport() const { return imageSupport_; }
    void setImageSupport(int imageSupport) { imageSupport_ = imageSupport; }
    int lastActiveTab() const { return lastActiveTab_; }
    void setLastActiveTab(int tab) { lastActiveTab_ = tab; }
    bool muted() const { return muted_; }
    void setMuted(bool muted) { muted_ = muted; }
    float latitude() const { return latitude_; }
    void setLatitude(float latitude) { latitude_ = latitude; }
    float longitude() const { return longitude_; }
    void setLongitude(float longitude) { longitude_ = longitude; }
    float descriptionHeight() const { return descriptionHeight_; }
    void setDescriptionHeight(float height) { descriptionHeight_ = height; }

    std::shared_ptr<AddressQueue> locations() const { return locations_.get(); }
    std::shared_ptr<RsaKeyPublic> publicKey() const { return publicKey_.get(); }
    void setPublicKey(std::shared_ptr<RsaKeyPublic> key) { publicKey_.set(std::move(key)); }
    std::shared_ptr<Profile> profile() const { return profile_.get(); }
    void setProfile(std::shared_ptr<Profile> profile) { profile_.set(std::move(profile)); }
    std::shared_ptr<PendingCommand> pendingCommand() const { return pendingCommand_.get(); }
    void setPendingCommand(std::shared_ptr<PendingCommand> command) {
        pendingCommand_.set(std::move(command));
    }

    // The counter lock and the object lock (see the class comment).
    FieldLock& objectSync() const { return objectSync_; }
    std::recursive_mutex& objectLock() const { return objectLock_; }

    // ---- Presence and capabilities ------------------------------------------------
    virtual bool isOnline() const;
    // Localization key of the own status; nullopt outside 0 to 6.
    std::optional<std::string> getStatusName() const;
    static std::optional<std::string> getStatusName(int status);
    static bool hasOnlineStatus(int status);
    static bool hasOfflineStatus(int status);
    bool supportsOfflineAudio() const;
    bool supportsOfflineAlerts() const;
    bool supportsSendLocation() const;
    virtual bool supportsVoiceEncryption() const;
    bool isCodecSupported(int codecId) const;
    void setCodecs(int codecMask) { codecMask_ = codecMask; }
    std::string platformString() const;
    // Whether a position is known: every position but 0/0, which stored forms write
    // for "none".
    bool hasLocation() const;
    virtual bool isEcho() const { return false; }
    bool shouldMessage() const { return true; }

    // ---- Locations ----------------------------------------------------------------
    // Sorts the given list in place and stores it; with a holder, sets its boolean
    // to whether the locations changed.
    void setLocations(std::shared_ptr<AddressQueue> locations, DataContainer* changed);
    // Stores the list as given, unsorted.
    void setLocations(std::shared_ptr<AddressQueue> locations) {
        locations_.set(std::move(locations));
    }
    void setAltLocation(std::shared_ptr<NetworkAddress> location) {
        alternateLocation_.set(std::move(location));
    }
    std::shared_ptr<NetworkAddress> getAltLocation() const { return alternateLocation_.get(); }
    std::shared_ptr<NetworkAddress> getOfflineLocation() const;
    std::shared_ptr<NetworkAddress> getConfirmedAddress() const;
    std::shared_ptr<NetworkAddress> getMostReliableAddress() const;

    // ---- Names and text -----------------------------------------------------------
    virtual std::string displayName() const;
    virtual std::string toString() const;
    std::string description() const { return toString(); }

    // ---- Identity -----------------------------------------------------------------
    // MD5 hex of the kind's prefix and the lower-cased name, computed once and kept
    // across renames.
    std::string getId() const;
    static std::string generateId(const std::optional<std::string>& name, int contactType);
    // Same id; a contact without a name equals only itself.
    bool equals(const std::shared_ptr<Contact>& other) const;
    bool isEqual(const Contact& other) const;
    bool operator==(const Contact& other) const { return isEqual(other); }
    std::size_t hash() const;
    // The same object, or the same kind with names equal ignoring case.
    bool isSame(const std::shared_ptr<Contact>& other) const;
    bool isSameName(const std::optional<std::string>& name) const;
    static int compareNames(const std::optional<std::string>& name1,
                            const std::optional<std::string>& name2);
    // The name's comparison key (text::caseOrderKey; a missing name has the empty
    // text's): keys compare as bytes as compareNames compares the names.
    std::string nameKey() const;
    // compareNames of the own name against the name of that key.
    int compareNameKey(std::string_view key) const;
    // Counts the changes of any contact's name key or kind, each counted after it is
    // made: keys read after this answered are current for as long as it stays.
    static uint64_t keyChanges();
    // compareNames of the own name against the other contact's.
    int compareNameKeys(const Contact& other) const;
    static bool isSameName(const std::optional<std::string>& name1,
                           const std::optional<std::string>& name2);
    static bool isSnName(const std::optional<std::string>& name);

    // ---- Copies -------------------------------------------------------------------
    virtual std::shared_ptr<Contact> clone() const;
    void copyFrom(const Contact& source);
    void copy(const std::shared_ptr<Contact>& target) const;
    virtual bool copyState(const std::shared_ptr<Contact>& target) const;
    virtual void copyStatus(const std::shared_ptr<Contact>& target) const;
    virtual bool rollback();

    // ---- Profiles -----------------------------------------------------------------
    // The cached profile, asking for it when the kind's rules say so; none here.
    virtual std::shared_ptr<Profile> requestProfile();
    static std::shared_ptr<Profile> requestProfileFor(const std::optional<std::string>& name);

    // ---- Orders -------------------------------------------------------------------
    static CompareBlock getCompareBlock();
    static CompareBlock getCbNameSort();
    static CompareBlock getCbStatusSort();
    static CompareBlock getCbIdSort();
    static int compareIds(const std::string& id1, const std::string& id2);
    static int compareSort(const std::shared_ptr<Contact>& contact1, int status1,
                           const std::shared_ptr<Contact>& contact2, int status2);

    // ---- Delivery bookkeeping -----------------------------------------------------
    void setPendingMessagesCount(int count);
    void incPendingMessagesCount();
    void decrementPendingMessageCount();
    int getPendingMessagesCount() const;
    void resetPendingMessagesCount();

    bool incPendingMessagesCount(const std::shared_ptr<HistoryItem>& item,
                                 DataContainer* newPendingChanged, bool newPending);
    bool decPendingMessagesCount(const std::shared_ptr<HistoryItem>& item,
                                 DataContainer* newPendingChanged);
    bool resetPendingMessagesCount(DataContainer* newPendingChanged);
    bool resetNewPendingMessagesCount();
    int getNewPendingMessagesCount() const;
    std::shared_ptr<HistoryItemQueue> getAllPendingMessagesCopy() const;
    std::shared_ptr<HistoryItemQueue> getNewPendingMessagesCopy() const;
    void resetPendingCounters();

    void addRetryHistoryItem(const std::shared_ptr<HistoryItem>& item);
    std::shared_ptr<HistoryItemQueue> getRetryHistoryItems();
    std::shared_ptr<HistoryItemQueue> getRetryHistoryItemsCopy() const;
    void resetRetryHistoryItems();
    void resetRetryHistoryItems(int historyItemType);
    bool isRetryHistoryItem(const std::shared_ptr<HistoryItem>& item) const;
    bool removeRetryHistoryItem(const std::shared_ptr<HistoryItem>& item);
    bool testOutgoingOfflineImageCountLess(int historyItemType, int max) const;

    bool addPendingHistoryItem(const std::shared_ptr<HistoryItem>& item);
    bool removePendingHistoryItem(const std::shared_ptr<HistoryItem>& item);
    bool resetPendingHistoryItems();
    int getPendingHistoryItemCount(const std::shared_ptr<HistoryItem>& item) const;
    int getPendingHistoryItemCount() const;
    int getPendingHistoryItemCountForType(int historyItemType) const;
    std::shared_ptr<HistoryItemQueue> getPendingHistoryItemsCopy() const;

    // The four lists as properties (the live lists; setters store what they get).
    std::shared_ptr<HistoryItemQueue> pendingMessagesAll() const;
    void setPendingMessagesAll(std::shared_ptr<HistoryItemQueue> items);
    std::shared_ptr<HistoryItemQueue> pendingMessagesNew() const;
    void setPendingMessagesNew(std::shared_ptr<HistoryItemQueue> items);
    std::shared_ptr<HistoryItemQueue> historyItemsRetry() const;
    void setHistoryItemsRetry(std::shared_ptr<HistoryItemQueue> items);
    std::shared_ptr<HistoryItemQueue> historyItemsPending() const;
    void setHistoryItemsPending(std::shared_ptr<HistoryItemQueue> items);

    int inboxFull() const { return inboxFull_; }
    void setInboxFull(int bits) { inboxFull_ = bits; }
    void disableVoiceInbox() { inboxFull_ |= InboxFullVoice; }
    void disableAlertInbox() { inboxFull_ |= InboxFullAlert; }
    void disableImageInbox() { inboxFull_ |= InboxFullImage; }
    void disableDefaultInbox() { inboxFull_ |= InboxFullDefault; }
    void disableLocationInbox() { inboxFull_ |= InboxFullLocation; }
    bool isVoiceInboxEnabled() const { return !(inboxFull_ & InboxFullVoice); }
    bool isAlertInboxEnabled() const { return !(inboxFull_ & InboxFullAlert); }
    bool isImageInboxEnabled() const { return !(inboxFull_ & InboxFullImage); }
    bool isDefaultInboxEnabled() const { return !(inboxFull_ & InboxFullDefault); }
    bool isLocationInboxEnabled() const { return !(inboxFull_ & InboxFullLocation); }
    void resetInboxFull() { inboxFull_ = 0; }

    // YES adds one reason to keep the message tunnel out of use, NO takes one away.
    void disableTunnel(bool disable);
    bool isTunnelEnabled() const;
    int tunnelDisable() const;

    // Device times (seconds since 2001-01-01) of the last messages each way.
    double lastIncomingMessageTimestamp() const { return lastIncomingMessageTimestamp_; }
    void setLastIncomingMessageTimestamp(double seconds) { lastIncomingMessageTimestamp_ = seconds; }
    double lastOutgoingMessageTimestamp() const { return lastOutgoingMessageTimestamp_; }
    void setLastOutgoingMessageTimestamp(double seconds) { lastOutgoingMessageTimestamp_ = seconds; }
    void onSending();
    void onReceiving();
    // Whether the contact is in a reply window: the last message came from it, or
    // the last message either way is less than 60 seconds old.
    bool isReplying() const;

protected:
    // Rank of the contact's class in the list order: 0 the channel family, 1 users,
    // 4 everything else.
    virtual int listKindRank() const { return 4; }
    // Presence rank in the list order for the given status (users only).
    virtual int listPresenceRank(int /*status*/) const { return 0; }

private:
    // One delivery list of history items in id order, without duplicate ids, with
    // the lock that guards it for the contact's whole life. Each operation holds
    // that lock for its own duration only.
    class ItemList {
    public:
        std::shared_ptr<HistoryItemQueue> get() const;
        void set(std::shared_ptr<HistoryItemQueue> items);
        // A new list with the same items; nullptr without a list (or, when asked,
        // for an empty one).
        std::shared_ptr<HistoryItemQueue> copy(bool nilWhenEmpty = false) const;
        enum class Insertion { Inserted, Present, Failed };
        // Inserts the item unless one with its id is there; creates the list. The
        // static form works on a list whose lock the caller holds.
        static Insertion insertInto(std::shared_ptr<HistoryItemQueue>& items,
                                    const std::shared_ptr<HistoryItem>& item);
        bool insert(const std::shared_ptr<HistoryItem>& item);
        bool remove(const std::shared_ptr<HistoryItem>& item);
        bool contains(const std::shared_ptr<HistoryItem>& item) const;
        int size() const;
        // Empties the list in place; answers whether it held anything.
        bool clear();
        // Runs fn on the live list (nullptr when there is none) under the lock.
        template <class Fn>
        auto withItems(Fn fn) const {
            std::lock_guard guard(lock_);
            return fn(items_);
        }
        template <class Fn>
        auto withItems(Fn fn) {
            std::lock_guard guard(lock_);
            return fn(items_);
        }

    private:
        mutable FieldLock lock_;
        std::shared_ptr<HistoryItemQueue> items_;
    };
    bool isNameless() const;
    // The presence fields that copy() and copyStatus() share: status, platform,
    // version, inbox bits, locations, codecs, connection rank and key.
    void copyPresence(Contact& target) const;

    // The key first, beside the field's lock: a search reads only these.
    struct NameAndKey {
        std::string key;
        CompactText text;
    };
    LockedField<NameAndKey> name_;
    LockedField<std::optional<std::string>> fullName_;
    LockedField<std::optional<std::string>> emailAddress_;
    LockedField<std::optional<std::string>> phoneNumber_;
    mutable LockedField<std::optional<std::string>> cId_;
    LockedField<std::shared_ptr<AddressQueue>> locations_;
    LockedField<std::shared_ptr<NetworkAddress>> alternateLocation_;
    LockedField<std::shared_ptr<RsaKeyPublic>> publicKey_;
    LockedField<std::shared_ptr<Profile>> profile_;
    LockedField<std::shared_ptr<PendingCommand>> pendingCommand_;

    std::atomic<int> cType_;
    std::atomic<int> status_{ContactStatusOffline};
    std::atomic<int> platform_{0};
    std::atomic<int> version_{0};
    std::atomic<int> featureFlags_{0};
    std::atomic<int> codecMask_{0};
    std::atomic<int> connectionRank_{0};
    std::atomic<int> imageSupport_{0};
    std::atomic<int> lastActiveTab_{0};
    std::atomic<bool> muted_{false};
    std::atomic<float> latitude_{0};
    std::atomic<float> longitude_{0};
    std::atomic<float> descriptionHeight_{0};

    mutable FieldLock objectSync_;
    mutable std::recursive_mutex objectLock_;
    int pendingMessagesCount_ = 0;  // under objectSync_
    int tunnelDisable_ = 0;         // under objectSync_

    ItemList pendingMessagesAll_;
    ItemList pendingMessagesNew_;
    ItemList historyItemsRetry_;
    ItemList historyItemsPending_;
    std::atomic<int> inboxFull_{0};
    std::atomic<double> lastIncomingMessageTimestamp_{0};
    std::atomic<double> lastOutgoingMessageTimestamp_{0};
};

}  // namespace tovik
