/*
 * Keeps a contact's names, presence, addresses and id, and provides the copies and sort orders
 * built on them. setName stores the text together with a case-order key, so that name comparisons
 * use the ready key instead of working it out each time. A change of key or kind raises a
 * process-wide counter, which readers can compare to learn that an order by key may be stale. The
 * id is derived from kind and lower-cased name on first use and then kept; isEqual and hash go
 * through it, while isSame and getCompareBlock use kind and key.
 */
#include "contacts/Contact.h"

#include <utility>

#include "contacts/PendingCommand.h"
#include "contacts/UserProfile.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "transport/AddressRank.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

namespace {

// Shared by all contacts. It follows the two values getCompareBlock orders by; what counts is
// whether it differs from an earlier reading, not its size.
std::atomic<uint64_t> keyChangeCount{0};

// Id prefix of each kind; users and conversations have none.
const char* idPrefix(int contactType) {
    // The prefix keeps a channel and a group of the same name apart in generateId. The two group
    // kinds share a prefix, and users and conversations share the empty one, so within each pair
    // equal names give equal ids.
    switch (contactType) {
        case ContactTypeChannel: return "channel\\";
        case ContactTypeGroup:
        case ContactTypeGroupChannel: return "group\\";
        default: return "";
    }
}

const char* kindWord(int contactType) {
    switch (contactType) {
        case ContactTypeUser: return "user ";
        case ContactTypeChannel: return "channel ";
        case ContactTypeGroup:
        case ContactTypeGroupChannel: return "group ";
        case ContactTypeConversation: return "conversation ";
        default: return "";
    }
}

// std::string::compare may return any magnitude; the orders here reduce it to -1, 0 or 1.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int compareKeys(const std::string& key, std::string_view other) { return sign(key.compare(other)); }

// Orders two contacts that are both present by the given comparison; a missing one
// sorts after every contact and the same as another missing one.
Contact::CompareBlock presentFirst(std::function<int(const Contact&, const Contact&)> order) {
    // The returned comparator owns the order function and so can outlive this call. The function
    // takes references because it runs just when both contacts are present.
    return [order = std::move(order)](const std::shared_ptr<Contact>& a,
                                      const std::shared_ptr<Contact>& b) {
        if (!a || !b) return a ? -1 : (b ? 1 : 0);
        return order(*a, *b);
    };
}

}  // namespace

Contact::Contact(int contactType) : cType_(contactType) {}

Contact::~Contact() = default;

std::shared_ptr<Contact> Contact::initWithContactType(int contactType) {
    return std::make_shared<Contact>(contactType);
}

std::shared_ptr<Contact> Contact::initWithName(std::optional<std::string> name, int contactType) {
    auto contact = initWithContactType(contactType);
    // Named through setName so that the key is built along with the text.
    contact->setName(std::move(name));
    return contact;
}

std::optional<std::string> Contact::name() const {
    return name_.read([](const NameAndKey& name) { return name.text.get(); });
}

// The key and the compact text are built before the update to keep that step short. The swap
// leaves the old text in the local variable, so it is freed after the update. A new text with the
// same key is stored without raising the counter.
void Contact::setName(std::optional<std::string> name) {
    std::string key = text::caseOrderKey(name.value_or(std::string()));
    CompactText text(name);
    bool keyChanged = name_.update([&](NameAndKey& current) {
        // Has to be worked out before the key is moved into place.
        bool changed = current.key != key;
        current.key = std::move(key);
        current.text.swap(text);
        return changed;
    });
    // Raised after the name is stored, with release order to match the acquire in keyChanges(): a
    // reader who sees the new count also sees the new key. Raised earlier, a reader could note the
    // new count and still sort by the old key.
    if (keyChanged) keyChangeCount.fetch_add(1, std::memory_order_release);
}

void Contact::setCType(int cType) {
    // exchange returns the previous kind, so test and store are one step; two threads setting the
    // same new kind count it once.
    if (cType_.exchange(cType) != cType) keyChangeCount.fetch_add(1, std::memory_order_release);
}

uint64_t Contact::keyChanges() { return keyChangeCount.load(std::memory_order_acquire); }

// ---- Presence and capabilities ----------------------------------------------------

bool Contact::isOnline() const {
    // Read once so that both tests judge the same status. Standby counts as online here, although
    // hasOfflineStatus accepts it too.
    int current = status_;
    return hasOnlineStatus(current) || current == ContactStatusStandby;
}

std::optional<std::string> Contact::getStatusName() const { return getStatusName(status_); }

std::optional<std::string> Contact::getStatusName(int status) {
    switch (status) {
        case ContactStatusOffline: return "status_offline";
        case ContactStatusOnline: return "status_available";
        case ContactStatusBusy: return "status_busy";
        case ContactStatusAway: return "status_away";
        case ContactStatusHeadphones: return "status_headphones";
        case ContactStatusConnecting: return "status_connecting";
        case ContactStatusStandby: return "status_standby";
        default: return std::nullopt;
    }
}

bool Contact::hasOnlineStatus(int status) {
    // Depends on the numbering of the statuses: any value from Online to Headphones passes, so a
    // new status numbered between them would count as online as well.
    return status >= ContactStatusOnline && status <= ContactStatusHeadphones;
}

bool Contact::hasOfflineStatus(int status) {
    return status == ContactStatusOffline || status == ContactStatusStandby;
}

bool Contact::supportsOfflineAudio() const { return featureFlags_ & ContactFeatureOfflineAudio; }
bool Contact::supportsOfflineAlerts() const { return featureFlags_ & ContactFeatureOfflineAlerts; }
bool Contact::supportsSendLocation() const { return featureFlags_ & ContactFeatureSendLocation; }
bool Contact::supportsVoiceEncryption() const {
    return featureFlags_ & ContactFeatureVoiceEncryption;
}

// The id is a bit, not an index. With a mask of 0x5, id 0x4 is supported and id 0x2 is not; id 0
// never matches.
bool Contact::isCodecSupported(int codecId) const { return (codecId & codecMask_) != 0; }

std::string Contact::platformString() const {
    switch (platform_) {
        case ContactPlatformDesktop: return "Desktop";
        case ContactPlatformMobile: return "Mobile";
        case ContactPlatformWindows: return "Windows";
        case ContactPlatformBlackBerry: return "Blackberry";
        case ContactPlatformAndroid: return "Android";
        case ContactPlatformIos: return "iOS";
        case ContactPlatformRadioGateway: return "Radio Gateway";
        default: return "???";
    }
}

// Both coordinates at 0 stand for no location. One that is not 0 is enough, as with latitude 0 and
// longitude 10.
bool Contact::hasLocation() const { return latitude_ != 0 || longitude_ != 0; }

// ---- Locations --------------------------------------------------------------------

void Contact::setLocations(std::shared_ptr<AddressQueue> locations, DataContainer* changed) {
    // Sorts the caller's queue in place. getMostReliableAddress depends on this order when it
    // takes the last entry.
    if (locations) locations->sort(NetworkAddress::getCompareBlock());
    if (changed) {
        // Must run before the new queue is stored, or the queue would be compared with itself and
        // no change would show. A null queue can be passed on either side.
        changed->setBoolValue(!NetworkAddress::locationsEqual(locations.get(), this->locations().get()));
    }
    setLocations(std::move(locations));
}

std::shared_ptr<NetworkAddress> Contact::getOfflineLocation() const {
    auto current = locations();
    // The contact's own address counts just when it is the single one and the contact is on
    // standby; a standby contact with two addresses gives the alternative location.
    if (current && current->size() == 1 && status_ == ContactStatusStandby) {
        return current->getAtIndex(0);
    }
    return getAltLocation();
}

std::shared_ptr<NetworkAddress> Contact::getConfirmedAddress() const {
    auto current = locations();
    if (!current) return nullptr;
    // Empty slots are skipped, and the first relay address in queue order wins.
    for (int64_t i = 0; i < current->size(); ++i) {
        auto address = current->getAtIndex(i);
        if (address && address->rank() == AddressRank::Relay) return address;
    }
    return nullptr;
}

std::shared_ptr<NetworkAddress> Contact::getMostReliableAddress() const {
    if (auto confirmed = getConfirmedAddress()) return confirmed;
    auto current = locations();
    if (!current || current->empty()) return nullptr;
    // Without a relay address the last one in sorted order is taken: index 2 of three.
    return current->getAtIndex(current->size() - 1);
}

// ---- Names and text ---------------------------------------------------------------

std::string Contact::displayName() const {
    auto full = fullName();
    if (full && !full->empty()) return *full;
    // The profile's name is consulted for users outside mesh mode. A missing profile or one of
    // another type fails the cast and leaves the plain name.
    if (cType_ == ContactTypeUser && !Version::isMesh()) {
        if (auto userProfile = std::dynamic_pointer_cast<UserProfile>(profile())) {
            std::string profileName = userProfile->userFullName();
            if (!profileName.empty()) return profileName;
        }
    }
    return name().value_or(std::string());
}

// An online user "bob" gives "user bob - status_available". An unknown status leaves the end
// empty.
std::string Contact::toString() const {
    return std::string(kindWord(cType_)) + name().value_or(std::string()) + " - " +
           getStatusName().value_or(std::string());
}

// ---- Identity ---------------------------------------------------------------------

std::string Contact::generateId(const std::optional<std::string>& name, int contactType) {
    // A channel "News" hashes "channel\news", so the spelling's case does not affect the id. A
    // missing name hashes the prefix alone, as an empty one does. Changing the prefix or the
    // lower-casing changes the ids and breaks matches with ids made before.
    std::string text = idPrefix(contactType);
    if (name) text += Utils::toLowerCase(*name);
    return StringHelper::md5hex(text);
}

bool Contact::isNameless() const {
    auto current = name();
    return !current || current->empty();
}

std::string Contact::getId() const {
    if (auto cached = cId()) return *cached;
    auto current = name();
    if (!current) TLOG_ERROR("Contact: getID: nil name");
    std::string id = generateId(current, cType_);
    // The id of a contact without a name is not kept, so that the contact takes its
    // real id once it is named.
    if (!current || current->empty()) return id;
    // Two threads may both have worked out an id; the first one stored wins and both return it.
    // Later calls to setName or setCType leave the kept id as it is.
    return cId_.update([&](std::optional<std::string>& cached) {
        if (!cached) cached = id;
        return *cached;
    });
}

bool Contact::equals(const std::shared_ptr<Contact>& other) const {
    return other && isEqual(*other);
}

// A contact that already holds an id is judged by it even if its name is now empty.
bool Contact::isEqual(const Contact& other) const {
    if (&other == this) return true;
    // Every contact without a name has the same id; such contacts are told apart
    // by identity.
    if ((!cId() && isNameless()) || (!other.cId() && other.isNameless())) return false;
    return getId() == other.getId();
}

// Nameless contacts of one kind share a hash yet stay unequal. Naming such a contact changes its
// hash, so name it before using it as a key in a hashed container.
std::size_t Contact::hash() const { return std::hash<std::string>()(getId()); }

// Stricter than isEqual on kind: a group and a group channel of one name share an id but are not
// the same here. Looser on names: two nameless contacts of one kind are the same.
bool Contact::isSame(const std::shared_ptr<Contact>& other) const {
    if (!other) return false;
    if (other.get() == this) return true;
    return other->cType() == cType_ && compareNameKeys(*other) == 0;
}

// Builds the key of the argument on each call; to test one name against many contacts, build it
// once and use compareNameKey.
bool Contact::isSameName(const std::optional<std::string>& name) const {
    return compareNameKey(text::caseOrderKey(name.value_or(std::string()))) == 0;
}

int Contact::compareNames(const std::optional<std::string>& name1,
                          const std::optional<std::string>& name2) {
    return text::compareIgnoreCase(name1.value_or(std::string()),
                                           name2.value_or(std::string()));
}

std::string Contact::nameKey() const {
    return name_.read([](const NameAndKey& name) { return name.key; });
}

// Expects a key made by text::caseOrderKey, as setName stores it, not a plain name.
int Contact::compareNameKey(std::string_view key) const {
    return name_.read([&](const NameAndKey& name) { return compareKeys(name.key, key); });
}

int Contact::compareNameKeys(const Contact& other) const {
    if (&other == this) return 0;
    // The keys are compared by reference, without the copies that two nameKey() calls would make.
    return readBoth(name_, other.name_,
                    [](const NameAndKey& own, const NameAndKey& theirs) { return compareKeys(own.key, theirs.key); });
}

bool Contact::isSameName(const std::optional<std::string>& name1,
                         const std::optional<std::string>& name2) {
    return compareNames(name1, name2) == 0;
}

bool Contact::isSnName(const std::optional<std::string>& name) {
    return name && text::startsWithIgnoreCase(*name, TovikProtocol::snPrefix());
}

// ---- Copies -----------------------------------------------------------------------

std::shared_ptr<Contact> Contact::clone() const {
    // The kind is given here because copyFrom does not take it over. The id is not copied either;
    // the clone derives its own when asked.
    auto copy = initWithContactType(cType_);
    copy->copyFrom(*this);
    return copy;
}

// Differs from copy() in what it carries: email address, phone number, last active tab, feature
// flags and pending command come along, but not the muted flag, the alternative location or the
// message queues.
void Contact::copyFrom(const Contact& source) {
    setName(source.name());
    setFullName(source.fullName());
    setStatus(source.status());
    setPlatform(source.platform());
    setLocations(source.locations());
    setCodecs(source.codecMask());
    setConnectionRank(source.connectionRank());
    setPublicKey(source.publicKey());
    setPendingMessagesCount(source.getPendingMessagesCount());
    setEmailAddress(source.emailAddress());
    setPhoneNumber(source.phoneNumber());
    setProfile(source.profile());
    setLastActiveTab(source.lastActiveTab());
    setVersion(source.version());
    setFeatureFlags(source.featureFlags());
    setPendingCommand(source.pendingCommand());
}

void Contact::copy(const std::shared_ptr<Contact>& target) const {
    if (!target) return;
    target->setName(name());
    target->setFullName(fullName());
    target->setMuted(muted());
    // Feature flags are not part of the presence fields, so copy() leaves the target's as they
    // were; copyStatus adds them.
    copyPresence(*target);
    target->setAltLocation(getAltLocation());
    copyState(target);
}

void Contact::copyPresence(Contact& target) const {
    target.setStatus(status());
    target.setPlatform(platform());
    target.setVersion(version());
    target.setInboxFull(inboxFull());
    target.setLocations(locations());
    target.setCodecs(codecMask());
    target.setConnectionRank(connectionRank());
    target.setPublicKey(publicKey());
}

bool Contact::copyState(const std::shared_ptr<Contact>& target) const {
    if (!target) return false;
    // The four queues are copied before the target's lock is taken, so that the lock covers just
    // the stores. Whoever reads the queues under that lock sees all four from the same call.
    auto all = pendingMessagesAll_.copy();
    auto fresh = pendingMessagesNew_.copy(true);
    auto retry = historyItemsRetry_.copy();
    auto pending = historyItemsPending_.copy();
    {
        std::lock_guard lock(target->objectLock_);
        target->pendingMessagesAll_.set(std::move(all));
        target->pendingMessagesNew_.set(std::move(fresh));
        target->historyItemsRetry_.set(std::move(retry));
        target->historyItemsPending_.set(std::move(pending));
    }
    target->setLastIncomingMessageTimestamp(lastIncomingMessageTimestamp());
    target->setLastOutgoingMessageTimestamp(lastOutgoingMessageTimestamp());
    target->setProfile(profile());
    target->setImageSupport(imageSupport());
    target->setMuted(muted());
    return false;
}

void Contact::copyStatus(const std::shared_ptr<Contact>& target) const {
    if (!target) return;
    copyPresence(*target);
    target->setFeatureFlags(featureFlags());
}

bool Contact::rollback() { return false; }

std::shared_ptr<Profile> Contact::requestProfile() { return nullptr; }

std::shared_ptr<Profile> Contact::requestProfileFor(const std::optional<std::string>&) {
    return nullptr;
}

// ---- Orders -----------------------------------------------------------------------

Contact::CompareBlock Contact::getCompareBlock() {
    return presentFirst([](const Contact& a, const Contact& b) {
        // The kind number breaks ties between equal names, so 0 is returned exactly where isSame
        // would hold.
        int order = a.compareNameKeys(b);
        return order ? order : sign(a.cType() - b.cType());
    });
}

Contact::CompareBlock Contact::getCbNameSort() {
    return presentFirst([](const Contact& a, const Contact& b) {
        // Orders by the shown name, which may come from the full name or the profile. keyChanges()
        // does not follow those two, so it cannot tell whether this order is stale.
        int order = text::compareIgnoreCase(a.displayName(), b.displayName());
        return order ? order : sign(a.cType() - b.cType());
    });
}

Contact::CompareBlock Contact::getCbStatusSort() {
    return [](const std::shared_ptr<Contact>& a, const std::shared_ptr<Contact>& b) {
        if (!a || !b) return a ? -1 : (b ? 1 : 0);
        return compareSort(a, a->status(), b, b->status());
    };
}

Contact::CompareBlock Contact::getCbIdSort() {
    return [](const std::shared_ptr<Contact>& a, const std::shared_ptr<Contact>& b) {
        // A missing contact counts as an empty id and so comes before contacts with an id, unlike
        // in the orders above, where it comes last.
        return compareIds(a ? a->getId() : std::string(), b ? b->getId() : std::string());
    };
}

int Contact::compareIds(const std::string& id1, const std::string& id2) {
    return text::compareIgnoreCase(id1, id2);
}

// Compares by kind rank, then presence rank, then name, and stops at the first difference: kind
// ranks 1 and 2 give -1 whatever the names. The statuses are parameters, so a caller can rank a
// contact by a status other than its current one.
int Contact::compareSort(const std::shared_ptr<Contact>& contact1, int status1,
                         const std::shared_ptr<Contact>& contact2, int status2) {
    int kind1 = contact1 ? contact1->listKindRank() : 4;
    int kind2 = contact2 ? contact2->listKindRank() : 4;
    if (kind1 != kind2) return kind1 < kind2 ? -1 : 1;
    int presence1 = contact1 ? contact1->listPresenceRank(status1) : 0;
    int presence2 = contact2 ? contact2->listPresenceRank(status2) : 0;
    if (presence1 != presence2) return presence1 < presence2 ? -1 : 1;
    auto sortName = [](const std::shared_ptr<Contact>& contact) {
        // Contacts of kind rank 4 or more sort without a name, like a missing contact, so two of
        // them with the same presence rank tie at 0.
        return contact && contact->listKindRank() < 4 ? contact->displayName() : std::string();
    };
    return text::compareIgnoreCase(sortName(contact1), sortName(contact2));
}

}  // namespace tovik
