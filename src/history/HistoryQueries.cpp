// Queries and updates of History: they work on the item list under its lock and hand
// changes to the pump.
#include <limits>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"
#include "history/VoteList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// As a count it puts no practical bound on a query, and being above zero it also rules out the
// null result.
constexpr int kEveryEntry = std::numeric_limits<int32_t>::max();
// The first value beyond the 9 that isUndeliveredImage accepts, so an entry given it drops out of
// later undelivered snapshots.
constexpr int32_t kGivenUpRetries = 10;

std::string orEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// A picture qualifies when its flags are 0 or mark a failure, and its retries are at most 9: a
// failed one with 9 retries is still offered, with 10 it is not.
bool isUndeliveredImage(const HistoryItemMedia& media) {
    const int32_t flags = media.flags();
    return (flags == 0 || ImageMessage::hasFailed(flags)) && media.retries() <= 9;
}

// The kind predicate of a type code; codes without one match nothing.
bool isOfType(const HistoryItem& item, int32_t type) {
    // Both audio codes use the same predicate, so a query for either returns incoming and outgoing
    // messages alike.
    switch (type) {
        case HistoryItemKindAudioIn:
        case HistoryItemKindAudioOut: return item.isAudio();
        case HistoryItemKindAlert: return item.isAlert();
        case HistoryItemKindBlock: return item.isBlock();
        case HistoryItemKindUnblock: return item.isUnblock();
        case HistoryItemKindImage: return item.isMedia();
        case HistoryItemKindKick: return item.isKick();
        case HistoryItemKindAddModerator: return item.isAddModerator();
        case HistoryItemKindRemoveModerator: return item.isRemoveModerator();
        case HistoryItemKindAddTrust: return item.isAddTrust();
        case HistoryItemKindRemoveTrust: return item.isRemoveTrust();
        case HistoryItemKindAddAdmin: return item.isAddAdmin();
        case HistoryItemKindRemoveAdmin: return item.isRemoveAdmin();
        case HistoryItemKindLocation: return item.isLocation();
        default: return false;
    }
}

}  // namespace

// An entry that has just become visible goes to a different queue from one that was merely
// changed. It is queued before handleActivity is called.
void History::updateMessage(const std::shared_ptr<HistoryItem>& item, bool becameVisible) {
    (becameVisible ? updateAddItems_ : updateItems_).add(item);
    handleActivity();
}

// Walks from the newest entry back and returns the first that is of the class and passes the test,
// or nullptr. The guard covers the whole walk because removals shift the indexes. Some callers
// already hold it, so the list's lock has to allow nested locking by one thread.
template <class Kind, class Test>
std::shared_ptr<Kind> History::findNewest(Test test) {
    std::lock_guard guard(items_);
    for (int64_t i = items_.size() - 1; i >= 0; --i) {
        auto kind = std::dynamic_pointer_cast<Kind>(items_.getAtIndex(i));
        if (kind && test(*kind)) return kind;
    }
    return nullptr;
}

// ---- Snapshots ------------------------------------------------------------------------

std::shared_ptr<HistorySnapshot> History::getMessages(const std::shared_ptr<Contact>& contact, int count) {
    // A count below 1 gives nullptr, whereas a search without matches gives an empty snapshot. A
    // null contact matches every entry.
    if (count < 1) return nullptr;
    // The walk uses a copy of the list, so changes made meanwhile do not disturb it.
    const auto entries = items_.queue();  // in time order
    auto chosen = std::make_shared<Items>();
    int32_t total = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (contact && !(*entry)->matchContact(contact)) continue;
        // The total goes on counting after enough entries are chosen: with 5 matches and a count
        // of 2, the snapshot holds the two newest and reports a total of 5.
        if (total++ < count) chosen->add(*entry);
    }
    return std::make_shared<HistorySnapshot>(total, std::move(chosen));
}

// Here the count limits the entries examined, not those returned. If the newest 10 entries hold 3
// pictures, a count of 10 returns those 3 even when older pictures exist.
std::shared_ptr<HistorySnapshot> History::getMessagesByType(int32_t type, int count) {
    if (count < 1) return nullptr;
    const auto entries = items_.queue();
    auto chosen = std::make_shared<Items>();
    int examined = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend() && examined < count; ++entry, ++examined)
        if (isOfType(**entry, type)) chosen->add(*entry);
    // Unlike getMessages, the total is just the number of entries held.
    return std::make_shared<HistorySnapshot>(int32_t(chosen->size()), chosen);
}

// Looks at the whole list for any contact; whether a picture may be sent is decided by
// getUndeliveredMediaMessagesFor.
std::shared_ptr<HistorySnapshot> History::getUndeliveredMediaSnapshot() {
    const auto entries = items_.queue();
    auto chosen = std::make_shared<Items>();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        auto media = std::dynamic_pointer_cast<HistoryItemMedia>(*entry);
        if (media && isUndeliveredImage(*media)) chosen->add(*entry);
    }
    return std::make_shared<HistorySnapshot>(int32_t(chosen->size()), chosen);
}

std::vector<std::shared_ptr<ImageMessage>> History::getUndeliveredMediaMessagesFor(
    const std::shared_ptr<Contact>& contact) {
    // Builds a fresh message from each undelivered entry and keeps those that may be sent. A null
    // contact asks for the pictures of all contacts, and also gives up on entries whose contact no
    // longer exists.
    std::vector<std::shared_ptr<ImageMessage>> messages;
    auto contacts = Tovik::getClient()->getContactList();
    for (const auto& item : getUndeliveredMediaSnapshot()->items()->queue()) {
        // The static cast relies on the snapshot, which took only entries that passed a dynamic
        // cast to this class.
        auto media = std::static_pointer_cast<HistoryItemMedia>(item);
        // A new object with the entry's guid, not the entry's own picture record. The guid is what
        // later leads updates of the message back to the entry.
        auto message = std::make_shared<ImageMessage>(media->mediaGuid());
        message->setFlags(media->flags());
        message->setImage(media->getImage());
        message->setThumbnailImage(media->getThumbnailImage());
        message->setTimeAquired(media->timeAquired());
        message->setContactName(orEmpty(media->contactName()));
        message->setContentType(media->contentType());
        message->setImageSource(media->mediaSource());
        message->setServerAddresses(media->serverAddresses());
        message->setVid(orEmpty(media->vid()));
        message->setRetries(media->retries());
        if (auto author = media->author()) message->setAuthor(author);
        message->setJsonReviewResponse(media->jsonReviewResponse());
        message->setTimeSent(media->getTimestamp().value_or(0));

        std::shared_ptr<User> user;
        // Only a user needs authorization, so the user is kept aside for the test below. A channel
        // has none to check.
        if (!media->isChannel()) {
            user = contacts->getUser(message->contactName());
            message->setContact(user);
        } else {
            message->setContact(contacts->getChannel(message->contactName()));
        }
        if (!message->contact()) TLOG_ERROR("[HSTY] getUndeliveredMediaMessages - missing contact {}", message->contactName());
        const bool authorized = media->isChannel() || (user && user->authorized());
        if (contact) {
            // With a contact given, other contacts' entries are passed over unchanged, including
            // those whose contact is missing.
            if (contact->equals(message->contact()) && authorized) messages.push_back(message);
        } else if (!message->contact()) {
            // No contact is left to send to. Retries of 10 keep the entry out of later snapshots,
            // while its flags are passed on unchanged.
            media->setRetries(kGivenUpRetries);
            updateMediaItemFlags(media->mediaGuid(), media->flags(), kGivenUpRetries, message->vid());
        } else if (authorized) {
            // A picture for a user not yet authorized is left out but keeps its retries, so a
            // later call can still return it.
            messages.push_back(message);
        }
    }
    return messages;
}

// Counts by building the messages, so with a null contact it also gives up on entries without a
// contact, as that call does.
int32_t History::getUndeliveredImageMessageCountFor(const std::shared_ptr<Contact>& contact) {
    return int32_t(getUndeliveredMediaMessagesFor(contact).size());
}

// ---- Look-ups -------------------------------------------------------------------------

std::shared_ptr<HistoryItem> History::getHistoryItemUsingId(const std::optional<std::string>& historyId) {
    if (!historyId) return nullptr;
    // An entry just added may still wait for the pump to file it (a receipt for a
    // message sent a moment ago can come first). The waiting list is asked before
    // the filed items: an entry leaves it only once filed, so none slips between.
    std::shared_ptr<HistoryItem> waiting;
    storeItems_.read([&](const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        // The loop runs to the end, so of several waiting entries with this id the last one is
        // taken.
        for (const auto& entry : entries)
            if (entry->itemId() == historyId) waiting = entry;
    });
    if (waiting) return waiting;
    // The id is known to be set here, so an entry without an id cannot match it.
    return findNewest<HistoryItem>([&](const HistoryItem& item) { return item.itemId() == historyId; });
}

// Only pictures and voice messages are considered; another kind of entry with the same vid is
// passed over.
std::shared_ptr<HistoryItem> History::getHistoryItemUsingVid(const std::optional<std::string>& vid) {
    if (!vid) return nullptr;
    return findNewest<HistoryItem>([&](const HistoryItem& item) {
        return (item.isMedia() || item.isAudio()) && item.vid() && *item.vid() == *vid;
    });
}

std::shared_ptr<HistoryItemMedia> History::getMediaMessageUsingGuid(const std::optional<std::string>& guid) {
    if (!guid) return nullptr;
    return findNewest<HistoryItemMedia>([&](const HistoryItemMedia& item) { return item.mediaGuid() == *guid; });
}

// Leaves both comparisons, contact and guid, to the entry's matchContact, so a guid known under
// another contact need not match.
std::shared_ptr<HistoryItemMedia> History::getMediaMessageUsingGuid(const std::optional<std::string>& guid,
                                                                    const std::shared_ptr<Contact>& contact) {
    if (!guid) return nullptr;
    return findNewest<HistoryItemMedia>(
        [&](const HistoryItemMedia& item) { return item.matchContact(contact, *guid); });
}

std::shared_ptr<HistoryItemAlert> History::findUserAlertMessageByServerId(
    const std::optional<std::string>& contactName, const std::optional<std::string>& serverId, bool) {
    // Needed because two empty optionals compare equal: without this test a missing server id
    // would find the newest alert that has none.
    if (!serverId) return nullptr;
    return findNewest<HistoryItemAlert>([&](const HistoryItemAlert& item) {
        return item.getServerId() == serverId && item.contactName() == contactName && !item.contactChannel();
    });
}

std::shared_ptr<HistoryItemAlert> History::findChannelAlertMessageByServerId(
    const std::optional<std::string>& contactName, const std::optional<std::string>& serverId, bool) {
    if (!serverId) return nullptr;
    return findNewest<HistoryItemAlert>([&](const HistoryItemAlert& item) {
        // The channel test separates a channel from a user of the same name;
        // findUserAlertMessageByServerId takes the other half.
        return item.getServerId() == serverId && item.contactName() == contactName && item.contactChannel();
    });
}

// Locations are matched by server id and contact name alone, without telling channels from users.
std::shared_ptr<HistoryItemLocation> History::findLocationMessageByServerId(
    const std::optional<std::string>& contactName, const std::optional<std::string>& serverId, bool) {
    if (!serverId) return nullptr;
    return findNewest<HistoryItemLocation>([&](const HistoryItemLocation& item) {
        return item.getServerId() == serverId && item.contactName() == contactName;
    });
}

// The direction is part of the key, so a sent and a received message with the same server id are
// not confused.
std::shared_ptr<HistoryItemAudio> History::findAudioMessageByServerId(const std::optional<std::string>& serverId,
                                                                      bool incoming) {
    if (!serverId) return nullptr;
    return findNewest<HistoryItemAudio>([&](const HistoryItemAudio& item) {
        return item.getServerId() == serverId && item.isIncoming() == incoming;
    });
}

// Finds the first entry of the timestamp's second by binary search, then compares exact time and
// id from there. For 100.7 with entries at 100.2 and 100.7, both count as equal in the order; the
// first fails the exact test and the second is returned if its id fits.
std::shared_ptr<HistoryItem> History::findMessage(const std::optional<std::string>& historyId, double timestamp) {
    if (!historyId || historyId->empty()) return nullptr;
    // The probe exists only to carry the timestamp into the comparison; it never enters the list.
    auto probe = std::make_shared<HistoryItem>();
    probe->setTimestamp(timestamp);
    const auto order = HistoryItem::getCompareBlockTime();
    // Held from the search to the end of the walk, since an insertion or removal between them
    // would make the index point elsewhere.
    std::lock_guard guard(items_);
    // The order knows whole seconds only: every entry of that second is looked at.
    for (int64_t i = items_.lowerBoundCb(order, probe);; ++i) {
        auto item = items_.getAtIndex(i);
        // Ends the walk at the end of the list or at the first entry of another second.
        if (!item || order(item, probe) != 0) return nullptr;
        if (item->getTimestamp() == timestamp && item->itemId().value_or(std::string()) == *historyId) return item;
    }
}

// Walks back through the channel's entries by this user until a picture or a received voice
// message decides. A picture followed by an entry of another kind is still returned; one followed
// by a voice message gives nullptr.
std::shared_ptr<HistoryItemMedia> History::getChannelImageMessageIfLast(const std::shared_ptr<Contact>& channel,
                                                                        const std::string& user) {
    std::lock_guard guard(items_);
    for (int64_t i = items_.size() - 1; i >= 0; --i) {
        auto item = items_.getAtIndex(i);
        if (!item->matchContact(channel)) continue;
        auto author = item->author();
        // Names are compared ignoring case. An entry without an author, or with a nameless one,
        // belongs to nobody and is skipped.
        const bool byUser = author && !author->name().empty() && text::equalsIgnoreCase(author->name(), user);
        if (!byUser) continue;
        // A later voice message of the user means the picture is not the last word.
        if (std::dynamic_pointer_cast<HistoryItemAudioIn>(item)) return nullptr;
        if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) return media;
    }
    return nullptr;
}

// ---- Read flags and status ------------------------------------------------------------

bool History::setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>& item, bool isRead) {
    // False means nothing changed, either because there is no entry or because the flag already
    // had this value; nothing is queued then.
    if (!item || item->read() == isRead) return false;
    item->setRead(isRead);
    updateMessage(item, false);
    return true;
}

bool History::setMessageRead(const std::optional<std::string>& historyId, bool isRead) {
    if (!historyId) return false;
    // Held across look-up and change, so the entry cannot be altered by another holder of the lock
    // in between.
    std::lock_guard guard(items_);
    return setMessageHistoryItemRead(getHistoryItemUsingId(historyId), isRead);
}

bool History::setMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time) {
    // Returns true here as well, so the result does not tell whether the status changed;
    // advanceMessageStatus does tell.
    if (!item || item->getStatus() == status) return true;
    // Read before the change, because a status can make a hidden entry visible. Only the step from
    // hidden to shown is queued as an addition.
    const bool shownBefore = item->getShow();
    item->setStatus(status, time);
    updateMessage(item, !shownBefore && item->getShow());
    return true;
}

bool History::advanceMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time) {
    if (!item) return false;
    const bool shownBefore = item->getShow();
    // The entry itself decides whether the status may advance. On a refusal nothing is queued and
    // the caller gets false.
    if (!item->advanceStatus(status, time)) return false;
    updateMessage(item, !shownBefore && item->getShow());
    return true;
}

// ---- Votes ----------------------------------------------------------------------------

int32_t History::voteActionToState(const std::string& action) {
    // An action other than like or unlike means no vote, so passing it on clears an earlier one.
    if (action == TovikProtocol::like()) return VoteListEntry::VoteLike;
    if (action == TovikProtocol::unlike()) return VoteListEntry::VoteUnlike;
    return VoteListEntry::VoteNone;
}

bool History::updateHistoryItemVoteActivity(const std::optional<std::string>& vid, int32_t likes, int32_t unlikes,
                                            int32_t time, const std::string& action) {
    // This action brings new counts without a vote of one's own. It is singled out because
    // voteActionToState would turn it into VoteNone and erase the stored vote.
    const bool keepState = action == "ignore";
    {
        std::lock_guard guard(items_);
        auto item = getHistoryItemUsingVid(vid);
        // A generic lambda, so pictures and voice messages, which are handled through different
        // classes, get the same four updates.
        auto apply = [&](auto& entry) {
            entry.setLastVoteUpdate(time);
            entry.setVoteLikes(likes);
            entry.setVoteUnlikes(unlikes);
            if (!keepState) entry.setVoteState(voteActionToState(action));
        };
        if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) {
            apply(*media);
            updateMessage(item, false);
            return true;
        }
        if (auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item)) {
            apply(*audio);
            updateMessage(item, false);
            return true;
        }
    }
    // The list's lock has been released by now, so the vote list is worked on without holding it.
    // True is returned only when an entry was updated; a change in the vote list alone still gives
    // false.
    if (!vid) return false;
    auto& votes = Tovik::getClient()->getVoteList();
    auto record = votes->get(*vid);
    if (!record) {
        // A channel message without entry still keeps its votes where the screens look.
        votes->insert(VoteListEntry::initWithVid(*vid));
        // Fetched again, since the record to be changed is the one the list holds; if the
        // insertion left none, there is nothing to update.
        record = votes->get(*vid);
        if (!record) return false;
    }
    if (!keepState) record->setVoteState(voteActionToState(action));
    record->setLikeCount(likes);
    record->setUnlikeCount(unlikes);
    return false;
}

// Zero for null and for entries that are neither picture nor voice message, as the casts then give
// null.
int32_t History::getHvaFromItem(const std::shared_ptr<HistoryItem>& item) {
    if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) return media->voteState();
    if (auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item)) return audio->voteState();
    return 0;
}

// An empty string covers all failures alike: no entry, a kind without votes, or no vid yet.
std::string History::getVidFromItem(const std::shared_ptr<HistoryItem>& item) {
    if (!item || !(item->isMedia() || item->isAudio())) return {};
    return orEmpty(item->vid());
}

std::string History::getContactFromItem(const std::shared_ptr<HistoryItem>& item) {
    // Pictures count in both directions, voice messages only when received; one's own voice
    // message gives an empty name.
    if (!item || !(item->isMedia() || (item->isAudio() && item->isIncoming()))) return {};
    auto author = item->isMedia() ? std::static_pointer_cast<HistoryItemMedia>(item)->author() : item->author();
    return author ? author->name() : std::string();
}

// Pictures report their likes whatever their direction, while one's own voice messages give 0 even
// when likes are stored.
int32_t History::getLikeCountFromItem(const std::shared_ptr<HistoryItem>& item) {
    if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) return media->voteLikes();
    auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item);
    return audio && audio->isIncoming() ? audio->voteLikes() : 0;
}

// Follows the same rule as the likes: an outgoing voice message gives 0.
int32_t History::getUnlikeCountFromItem(const std::shared_ptr<HistoryItem>& item) {
    if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) return media->voteUnlikes();
    auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item);
    return audio && audio->isIncoming() ? audio->voteUnlikes() : 0;
}

bool History::isAudio(const std::shared_ptr<HistoryItem>& item) { return item && item->isAudio(); }

// ---- Locations and pictures -----------------------------------------------------------

void History::updateHistoryItemLocation(const std::shared_ptr<HistoryItemLocation>& item, double latitude,
                                        double longitude, const std::optional<std::string>& reverseGeocodedLocation,
                                        double accuracy) {
    if (!item) return;
    // Under the list's lock, so that the pump never stores half of the four values.
    std::lock_guard guard(items_);
    item->setLatitude(latitude);
    item->setLongitude(longitude);
    item->setReverseGeocodedLocation(reverseGeocodedLocation);
    item->setAccuracy(accuracy);
    updateMessage(item, false);
}

// The common first step of the three picture updates. It logs a missing guid and an unknown one
// differently, under the caller's operation name and with the flags in hexadecimal, so 255 appears
// as ff. Callers hold the list's lock, which makes finding and changing the entry one step.
std::shared_ptr<HistoryItemMedia> History::mediaToUpdate(const char* operation, const std::string& guid,
                                                         int32_t flags) {
    if (guid.empty()) {
        TLOG_ERROR("[HSTRY] {}: Missing Guid {} flags: {:x}", operation, guid, flags);
        return nullptr;
    }
    auto media = getMediaMessageUsingGuid(guid);
    if (!media) TLOG_ERROR("[HSTRY] {}: Failed to locate history item {} flags: {:x}", operation, guid, flags);
    return media;
}

bool History::updateMediaItemFlags(const std::optional<std::string>& guid, int32_t flags, int32_t retries,
                                   const std::optional<std::string>& vid) {
    std::lock_guard guard(items_);
    // A missing guid becomes an empty one, so both take the same logged exit.
    const auto media = mediaToUpdate("updateMediaItemFlags", orEmpty(guid), flags);
    if (!media) return false;
    media->setFlags(flags);
    media->setRetries(retries);
    // The entry and its picture record each keep flags; both are set so that they agree.
    media->im()->setFlags(flags);
    // An empty or missing vid leaves the known one in place instead of erasing it.
    if (vid && !vid->empty()) media->setVid(*vid);
    updateMessage(media, false);
    return true;
}

bool History::updateMediaItemFlags(const ImageMessage& message) {
    std::lock_guard guard(items_);
    const std::string guid = message.messageGuid();
    const int32_t flags = message.flags();
    const auto media = mediaToUpdate("updateMediaItemFlags", guid, flags);
    if (!media) return false;
    media->setFlags(flags);
    media->setRetries(message.retries());
    // If the message is the entry's own picture record, the flags came from it and need no copying
    // back.
    if (media->im().get() != &message) media->im()->setFlags(flags);
    if (const std::string vid = message.vid(); !vid.empty()) media->setVid(vid);
    updateMessage(media, false);
    return true;
}

// Copies more than the flag updates do: also the acquisition time, content type, server addresses,
// and the channel and moderation details. The picture itself and its thumbnail are not copied.
bool History::updateMediaItemDetails(const std::shared_ptr<ImageMessage>& message) {
    if (!message) return false;
    std::lock_guard guard(items_);
    const std::string guid = message->messageGuid();
    const int32_t flags = message->flags();
    // Logged before the look-up, so a call for an unknown guid leaves a trace too.
    TLOG_INFO("[HSTRY] updateMediaItemDetails {} flags: {:x}", guid, flags);
    const auto media = mediaToUpdate("updateMediaItemDetails", guid, flags);
    if (!media) return false;
    media->setFlags(flags);
    // The message's time goes through wholeSeconds before it is narrowed to the 32 bits the entry
    // keeps.
    media->setTimeAquired(static_cast<int32_t>(HistoryItem::wholeSeconds(message->timeAquired())));
    media->setRetries(message->retries());
    media->setContentType(message->contentType());
    media->setServerAddresses(message->serverAddresses());
    media->setReviewedBy(message->reviewedBy());
    media->setChannelUser(message->channelUser());
    media->setSubChannel(message->subChannel());
    media->setJsonReviewResponse(message->jsonReviewResponse());
    if (media->im() != message) media->im()->setFlags(flags);
    if (!message->vid().empty()) media->setVid(message->vid());
    updateMessage(media, false);
    return true;
}

// ---- Deletion -------------------------------------------------------------------------

bool History::deleteMessageLocked(const std::shared_ptr<HistoryItem>& item) {
    // Expects the caller to hold the list's lock, which keeps the index valid until the removal.
    // The entry is matched by pointer, so an equal copy is not deleted in its place.
    for (int64_t i = items_.size() - 1; i >= 0; --i) {
        if (items_.getAtIndex(i) != item) continue;
        // An entry without a history id has no row to name, so only the list and its files are
        // affected.
        if (auto id = item->serializeDb().historyId) table_.deleteEntry(*id);
        if (auto media = std::dynamic_pointer_cast<HistoryItemMedia>(item)) media->deleteMediaFiles();
        items_.removeAtIndex(i);
        // Counted down only after the entry was found and removed, so a second deletion of the
        // same entry does not lower the counter again.
        uncount(item);
        serializeNeeded_ = true;
        return true;
    }
    // The entry is not in the list, for example because it was already deleted; files, table and
    // counters are untouched.
    return false;
}

bool History::deleteMessage(const std::shared_ptr<HistoryItem>& item) {
    if (!item) return false;
    std::lock_guard guard(items_);
    // The work is split off so that code already inside the lock can call the inner method
    // directly.
    return deleteMessageLocked(item);
}

// A null contact matches every entry, so it deletes the whole history.
void History::deleteHistory(const std::shared_ptr<Contact>& contact) {
    // The count is above zero, so the snapshot cannot be null and is used unchecked. Working from
    // it lets the list shrink during the loop; entries added after it was taken are kept.
    auto snapshot = getMessages(contact, kEveryEntry);
    // Each deletion takes the lock for itself, so other threads can use the list between two of
    // them.
    for (const auto& item : snapshot->items()->queue()) deleteMessage(item);
}

}  // namespace tovik
