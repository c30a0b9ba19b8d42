// The add operations of History: each builds its entry and queues it for the pump.
#include <filesystem>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/CryptoImpl.h"
#include "foundation/Utils.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemConversationAction.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"
#include "history/VoteList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

constexpr int64_t kMediaFolderLimit = 2000;

bool isChannelContact(const std::shared_ptr<Contact>& contact) {
    return std::dynamic_pointer_cast<Channel>(contact) != nullptr;
}

std::string ownUsername() {
    auto account = AccountManager::getActiveAccount();
    return account ? account->username() : std::string();
}


}  // namespace

std::string History::generateId() { return CryptoImpl::instance()->generateUuid(); }

std::optional<std::string> History::getHistoryMediaPath() const {
    if (!storagePath_) return std::nullopt;
    return *storagePath_ + "media";
}

int64_t History::mediaFileCount() const {
    const auto folder = getHistoryMediaPath();
    if (!folder) return 0;
    std::error_code error;
    int64_t count = 0;
    for (std::filesystem::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

void History::queueEntry(const std::shared_ptr<HistoryItem>& entry) {
    storeItems_.add(entry);
    handleActivity();
}

template <class Kind, class Fill>
void History::addChannelAction(const char* operation, const std::optional<std::string>& channel,
                               std::shared_ptr<ChannelUser> actor, double duration, Fill fill) {
    if (Utils::isNullOrEmpty(channel)) {
        TLOG_WARN("{}: Contact or message empty", operation);
        return;
    }
    auto entry = std::make_shared<Kind>();
    fill(*entry);
    const bool incoming = actor != nullptr;
    if (incoming)
        entry->setAuthor(std::move(actor));
    else
        entry->author()->setName(ownUsername());
    entry->setChannelName(channel);
    entry->setDirection(incoming ? 1 : 0);
    entry->setTimestamp(datestamp());
    if constexpr (requires { entry->setDuration(duration); }) entry->setDuration(duration);
    entry->setRead(true);
    entry->setItemId(generateId());
    queueEntry(entry);
}

namespace {
// An incoming moderation event without a known actor keeps the entry's own
// unnamed author; it is still incoming.
std::shared_ptr<ChannelUser> actorOrUnnamed(std::shared_ptr<ChannelUser> actor) {
    return actor ? std::move(actor) : std::make_shared<ChannelUser>(std::string(), std::nullopt, 0);
}
}  // namespace

void History::addBlockIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target, double duration) {
    addChannelAction<HistoryItemBlock>("addBlockIn", channel, actorOrUnnamed(std::move(actor)), duration, [&](HistoryItemBlock& entry) {
        entry.setBlockMessage(message);
        entry.setUserBlocked(target);
    });
}

void History::addBlockOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target, double duration) {
    addChannelAction<HistoryItemBlock>("addBlockOut", channel, nullptr, duration, [&](HistoryItemBlock& entry) {
        entry.setBlockMessage(message);
        entry.setUserBlocked(target);
    });
}

void History::addUnblockIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemUnblock>("addUnblockIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemUnblock& entry) {
        entry.setUnblockMessage(message);
        entry.setUserUnblocked(target);
    });
}

void History::addUnblockOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemUnblock>("addUnblockOut", channel, nullptr, 0, [&](HistoryItemUnblock& entry) {
        entry.setUnblockMessage(message);
        entry.setUserUnblocked(target);
    });
}

void History::addMuteIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target, double duration) {
    addChannelAction<HistoryItemChannelMute>("addMuteIn", channel, actorOrUnnamed(std::move(actor)), duration, [&](HistoryItemChannelMute& entry) {
        entry.setMuteMessage(message);
        entry.setUserMuted(target);
    });
}

void History::addMuteOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target, double duration) {
    addChannelAction<HistoryItemChannelMute>("addMuteOut", channel, nullptr, duration, [&](HistoryItemChannelMute& entry) {
        entry.setMuteMessage(message);
        entry.setUserMuted(target);
    });
}

void History::addUnMuteIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemChannelUnMute>("addUnMuteIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemChannelUnMute& entry) {
        entry.setUnMuteMessage(message);
        entry.setUserUnMuted(target);
    });
}

void History::addUnMuteOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemChannelUnMute>("addUnMuteOut", channel, nullptr, 0, [&](HistoryItemChannelUnMute& entry) {
        entry.setUnMuteMessage(message);
        entry.setUserUnMuted(target);
    });
}

void History::addKickedIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemChannelKick>("addKickedIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemChannelKick& entry) {
        entry.setKickMessage(message);
        entry.setUserKicked(target);
    });
}

void History::addKickedOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemChannelKick>("addKickedOut", channel, nullptr, 0, [&](HistoryItemChannelKick& entry) {
        entry.setKickMessage(message);
        entry.setUserKicked(target);
    });
}

void History::addAddModeratorIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddModerator>("addAddModeratorIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemAddModerator& entry) {
        entry.setAddModeratorMessage(message);
        entry.setUserPromoted(target);
    });
}

void History::addAddModeratorOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddModerator>("addAddModeratorOut", channel, nullptr, 0, [&](HistoryItemAddModerator& entry) {
        entry.setAddModeratorMessage(message);
        entry.setUserPromoted(target);
    });
}

void History::addRemoveModeratorIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveModerator>("addRemoveModeratorIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemRemoveModerator& entry) {
        entry.setRemoveModeratorMessage(message);
        entry.setUserDemoted(target);
    });
}

void History::addRemoveModeratorOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveModerator>("addRemoveModeratorOut", channel, nullptr, 0, [&](HistoryItemRemoveModerator& entry) {
        entry.setRemoveModeratorMessage(message);
        entry.setUserDemoted(target);
    });
}

void History::addAddTrustedIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddTrust>("addAddTrustedIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemAddTrust& entry) {
        entry.setAddTrustMessage(message);
        entry.setUserTrusted(target);
    });
}

void History::addAddTrustedOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddTrust>("addAddTrustedOut", channel, nullptr, 0, [&](HistoryItemAddTrust& entry) {
        entry.setAddTrustMessage(message);
        entry.setUserTrusted(target);
    });
}

void History::addRemoveTrustIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveTrust>("addRemoveTrustIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemRemoveTrust& entry) {
        entry.setRemoveTrustMessage(message);
        entry.setUserUnTrusted(target);
    });
}

void History::addRemoveTrustOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveTrust>("addRemoveTrustOut", channel, nullptr, 0, [&](HistoryItemRemoveTrust& entry) {
        entry.setRemoveTrustMessage(message);
        entry.setUserUnTrusted(target);
    });
}

void History::addAddAdminIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddAdmin>("addAddAdminIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemAddAdmin& entry) {
        entry.setAddAdminMessage(message);
        entry.setUserPromoted(target);
    });
}

void History::addAddAdminOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemAddAdmin>("addAddAdminOut", channel, nullptr, 0, [&](HistoryItemAddAdmin& entry) {
        entry.setAddAdminMessage(message);
        entry.setUserPromoted(target);
    });
}

void History::addRemoveAdminIn(const std::optional<std::string>& message, const std::optional<std::string>& channel, std::shared_ptr<ChannelUser> actor, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveAdmin>("addRemoveAdminIn", channel, actorOrUnnamed(std::move(actor)), 0, [&](HistoryItemRemoveAdmin& entry) {
        entry.setRemoveAdminMessage(message);
        entry.setUserDemoted(target);
    });
}

void History::addRemoveAdminOut(const std::optional<std::string>& message, const std::optional<std::string>& channel, const std::optional<std::string>& target) {
    addChannelAction<HistoryItemRemoveAdmin>("addRemoveAdminOut", channel, nullptr, 0, [&](HistoryItemRemoveAdmin& entry) {
        entry.setRemoveAdminMessage(message);
        entry.setUserDemoted(target);
    });
}

template <class Kind, class Fill>
void History::addConversationAction(const std::optional<std::string>& conversationId,
                                    std::shared_ptr<ChannelUser> actor, std::optional<double> timestamp, Fill fill) {
    auto entry = std::make_shared<Kind>();
    fill(*entry);
    const bool incoming = actor != nullptr;
    if (incoming)
        entry->setAuthor(std::move(actor));
    else
        entry->author()->setName(ownUsername());
    entry->setConversationId(conversationId);
    entry->setDirection(incoming ? 1 : 0);
    entry->setTimestamp(timestamp.value_or(datestamp()));
    entry->setRead(true);
    entry->setItemId(generateId());
    queueEntry(entry);
}

void History::addConversationInviteIn(const std::optional<std::string>& conversationId,
                                      const std::optional<std::string>& invitedUsers,
                                      std::shared_ptr<ChannelUser> author, std::optional<double> timestamp) {
    addConversationAction<HistoryItemConversationInvite>(
        conversationId, actorOrUnnamed(std::move(author)), timestamp,
        [&](HistoryItemConversationInvite& entry) { entry.setInvitedUsers(invitedUsers); });
}

void History::addConversationInviteOut(const std::optional<std::string>& conversationId,
                                       const std::optional<std::string>& invitedUsers) {
    addConversationAction<HistoryItemConversationInvite>(
        conversationId, nullptr, std::nullopt,
        [&](HistoryItemConversationInvite& entry) { entry.setInvitedUsers(invitedUsers); });
}

void History::addConversationRenameIn(const std::optional<std::string>& conversationId,
                                      const std::optional<std::string>& conversationName,
                                      std::shared_ptr<ChannelUser> author) {
    addConversationAction<HistoryItemConversationRename>(
        conversationId, actorOrUnnamed(std::move(author)), std::nullopt,
        [&](HistoryItemConversationRename& entry) { entry.setConversationName(conversationName); });
}

void History::addConversationRenameOut(const std::optional<std::string>& conversationId,
                                       const std::optional<std::string>& conversationName) {
    addConversationAction<HistoryItemConversationRename>(
        conversationId, nullptr, std::nullopt,
        [&](HistoryItemConversationRename& entry) { entry.setConversationName(conversationName); });
}

void History::addConversationLeave(const std::optional<std::string>& conversationId,
                                   std::shared_ptr<ChannelUser> user) {
    addConversationAction<HistoryItemConversationLeave>(conversationId, actorOrUnnamed(std::move(user)),
                                                        std::nullopt, [](HistoryItemConversationLeave&) {});
}

std::shared_ptr<HistoryItemAlert> History::addAlertOut(const std::optional<std::string>& text,
                                                       const std::shared_ptr<Contact>& contact, double timestamp,
                                                       bool live, const std::optional<std::string>& voteId,
                                                       int32_t level, std::shared_ptr<ChannelUser> author,
                                                       int32_t recipients, bool sendingLocation) {
    if (!contact) return nullptr;
    auto entry = HistoryItemAlert::initWithIncoming(false, contact->name(), isChannelContact(contact), text,
                                                    timestamp, level, std::move(author), sendingLocation);
    entry->setLive(live);
    entry->setVoteId(voteId);
    entry->setRecipients(recipients);
    queueEntry(entry);
    return entry;
}

std::shared_ptr<HistoryItemAlert> History::addAlertIn(const std::optional<std::string>& text,
                                                      const std::shared_ptr<Contact>& contact, double timestamp,
                                                      const std::optional<std::string>& serverId,
                                                      const std::optional<std::string>& voteId, int32_t level,
                                                      std::shared_ptr<ChannelUser> author, int32_t recipients) {
    if (!contact) return nullptr;
    auto entry = HistoryItemAlert::initWithIncoming(true, contact->name(), isChannelContact(contact), text,
                                                    timestamp, level, std::move(author), false);
    entry->setServerId(serverId);
    entry->setVoteId(voteId);
    entry->setRecipients(recipients);
    queueEntry(entry);
    return entry;
}

std::shared_ptr<HistoryItemLocation> History::addLocationOut(int64_t timestamp, bool live,
                                                             const std::shared_ptr<Contact>& contact,
                                                             double latitude, double longitude,
                                                             const std::optional<std::string>& reverseGeocodedLocation,
                                                             double accuracy) {
    if (!contact) return nullptr;
    auto entry = HistoryItemLocation::initWithTimestamp(timestamp, false, contact->name(), isChannelContact(contact),
                                                        nullptr, latitude, longitude, reverseGeocodedLocation,
                                                        accuracy);
    entry->setLive(live);
    queueEntry(entry);
    return entry;
}

std::shared_ptr<HistoryItemLocation> History::addLocationIn(int64_t timestamp,
                                                            const std::optional<std::string>& serverId,
                                                            const std::shared_ptr<Contact>& contact,
                                                            std::shared_ptr<ChannelUser> author, double latitude,
                                                            double longitude,
                                                            const std::optional<std::string>& reverseGeocodedLocation,
                                                            double accuracy) {
    if (!contact) return nullptr;
    auto entry = HistoryItemLocation::initWithTimestamp(timestamp, true, contact->name(), isChannelContact(contact),
                                                        std::move(author), latitude, longitude,
                                                        reverseGeocodedLocation, accuracy);
    entry->setServerId(serverId);
    entry->setRead(false);
    queueEntry(entry);
    return entry;
}

std::shared_ptr<HistoryItemMedia> History::makeImageEntry(const std::shared_ptr<ImageMessage>& message,
                                                          bool incoming) {
    auto entry = std::make_shared<HistoryItemMedia>();
    entry->setImageMessage(message);
    entry->setContactName(message->contact()->name());
    entry->setDirection(incoming ? 1 : 0);
    entry->setTimestamp(message->timeSent());
    entry->setMediaSource(message->imageSource());
    if (message->author()) entry->setAuthor(message->author());
    entry->setJsonReviewResponse(message->jsonReviewResponse());
    if (incoming) {
        entry->setTimeAquired(static_cast<int32_t>(HistoryItem::wholeSeconds(message->timeAquired())));
        entry->setFlags(0);
        entry->setRead(false);
    } else {
        entry->setFlags(message->flags());
        entry->setRead(true);
    }
    if (!message->vid().empty()) entry->setVid(message->vid());
    entry->setItemId(generateId());
    return entry;
}

bool History::queueImageEntry(const std::shared_ptr<HistoryItemMedia>& entry,
                              const std::shared_ptr<ImageMessage>& message) {
    const std::string guid = message->messageGuid();
    std::lock_guard guard(storeItems_);
    // The duplicate check sees pictures still waiting for the pump, too; both under
    // the add queue's lock so that two adds of one picture cannot both pass it.
    for (const auto& queued : storeItems_.queue()) {
        auto media = std::dynamic_pointer_cast<HistoryItemMedia>(queued);
        if (media && media->mediaGuid() == guid) return false;
    }
    if (getMediaMessageUsingGuid(guid)) return false;
    storeItems_.add(entry);
    // The vote now belongs to the picture's entry.
    if (auto vid = entry->vid()) Tovik::getClient()->getVoteList()->remove(*vid);
    entry->saveMedia(message);
    if (mediaFileCount() > kMediaFolderLimit) removeOldestMediaFiles();
    return true;
}

void History::addImageMessageOut(const std::shared_ptr<ImageMessage>& message, bool live) {
    if (!message || !message->contact()) {
        TLOG_WARN("addImageMessageOut: Contact or ImageMessage nil");
        return;
    }
    auto entry = makeImageEntry(message, false);
    entry->setLive(live);
    if (queueImageEntry(entry, message)) handleActivity();
}

std::optional<std::string> History::addImageMessageIn(const std::shared_ptr<ImageMessage>& message) {
    if (!message || !message->contact()) {
        TLOG_WARN("[HSTRY] addImageMessageIn: Contact or ImageMessage nil");
        return std::nullopt;
    }
    auto alreadyStored = [&] {
        TLOG_INFO("[HSTRY] addImageMessageIn - {} already in history, contact {}", message->messageGuid(),
                  message->contactName());
        return std::nullopt;
    };
    auto entry = makeImageEntry(message, true);
    entry->setContentType(message->contentType());
    entry->setServerAddresses(message->serverAddresses());
    entry->setReviewedBy(message->reviewedBy());
    entry->setSubChannel(message->subChannel());
    entry->setChannelUser(message->channelUser());
    entry->setRetries(message->retries());
    if (!queueImageEntry(entry, message)) return alreadyStored();
    message->contact()->incPendingMessagesCount();
    handleActivity();
    return entry->itemId();
}

void History::addAudioOut(const std::shared_ptr<HistoryItem>& item) {
    if (item) queueEntry(item);
}

void History::addAudioIn(const std::shared_ptr<HistoryItem>& item) {
    if (item) queueEntry(item);
}

}  // namespace tovik
