/*
 * Handles received voice messages: whom they came from, which contact they belong to, how the list
 * shows them and how newly delivered audio reaches an entry that is already stored. A non-empty
 * author name is the sign of a channel message, and matchContact(), getContact() and canRetry()
 * all rest on it, so the sender and author must be set together. A new message holds its packets
 * until saveData() moves them into the ring. The wrapper around a stored entry does the same, then
 * passes the place of the audio on to that entry.
 */
#include "history/HistoryItemAudioIn.h"

#include <fmt/format.h>

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

constexpr double kOldAfterSeconds = 120;

bool isChannelType(int type) {
    return type == ContactTypeChannel || type == ContactTypeGroupChannel || type == ContactTypeConversation;
}

std::shared_ptr<ContactList> contactList() { return Tovik::getClient()->getContactList(); }

}  // namespace

HistoryItemAudioIn::HistoryItemAudioIn() { setType(HistoryItemKindAudioIn); }

HistoryRow HistoryItemAudioIn::serializeDb() const {
    HistoryRow row = HistoryItemAudio::serializeDb();
    row.from = from();
    row.type = valItemAudioIn();
    return row;
}

// The base goes first, as it fills the size and duration tested at the end. A row of size 0 and
// duration 3000 passes; one with 0 for both is refused, though its values are already in the entry
// by then.
bool HistoryItemAudioIn::restoreDb(const HistoryRow* row) {
    if (!HistoryItemAudio::restoreDb(row)) return false;
    setFrom(row->from);
    return getAudioDataSize() != 0 || duration() != 0;
}

// The author decides how the name is read later: with one it names a channel, without one a user.
// A null contact leaves an empty name.
void HistoryItemAudioIn::setContact(const std::shared_ptr<Contact>& contact, std::shared_ptr<ChannelUser> author) {
    setFrom(contact ? contact->name().value_or(std::string()) : std::string());
    setAuthor(std::move(author));
}

void HistoryItemAudioIn::setContact(const std::shared_ptr<Contact>& contact, std::shared_ptr<ChannelUser> author,
                                    const std::optional<std::string>& subChannel,
                                    const std::optional<std::string>& channelUser) {
    setSubChannel(subChannel, channelUser);
    setContact(contact, std::move(author));
}

void HistoryItemAudioIn::setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                                 std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) {
    // Counted before the queue is moved away in the next call.
    const int64_t slots = data ? data->size() : 0;
    HistoryItemAudio::setData(std::move(codec), std::move(header), std::move(data), packetDuration);
    // Adds to the duration already there: from 0, 50 slots of 20 give 1000, and another 10 slots
    // make it 1200.
    setDuration(int32_t(duration() + slots * packetDuration));
}

namespace {

// No author and an author without a name give the same answer, so both count as a direct message.
std::string authorName(const HistoryItem& item) {
    auto author = item.author();
    return author ? author->name() : std::string();
}

}  // namespace

bool HistoryItemAudioIn::matchContact(const std::shared_ptr<Contact>& contact) const {
    // No contact means no filter: every received message matches.
    if (!contact) return true;
    const bool channelMessage = !authorName(*this).empty();
    // Keeps a user and a channel of the same name apart, as the names alone would match.
    if (channelMessage != isChannelType(contact->cType())) return false;
    return text::equalsIgnoreCase(contact->name().value_or(std::string()), from());
}

// The result can be null when the list has no such contact; generateTitle() then falls back on the
// bare name.
std::shared_ptr<Contact> HistoryItemAudioIn::getContact() const {
    const std::string name = from().value_or(std::string());
    if (authorName(*this).empty()) return contactList()->getUser(name);
    return contactList()->getChannel(name);
}

// Only a direct message that has a server id can be retried, and not one from the echo contact.
bool HistoryItemAudioIn::canRetry() const {
    return !Utils::isNullOrEmpty(getServerId()) && authorName(*this).empty() && !ContactList::isEchoName(from());
}

// Only the Recorded state ages. With a time stamp of 1000 the entry is old once the server time
// has passed 1120, not yet at 1120 itself.
bool HistoryItemAudioIn::isOld() const {
    return getStatus() == DeliveryStatus::Recorded &&
           getTimestamp().value_or(0) + kOldAfterSeconds < TimeHelper::getServerSystemTime();
}

std::string HistoryItemAudioIn::generateTimeString() const {
    return isLive() ? SystemHelper::localize("text_receiving") : HistoryItemAudio::generateTimeString();
}

std::string HistoryItemAudioIn::stateImage() const { return isLive() ? "downloading_light.png" : "message_in.png"; }

// The first case that applies wins: an addressed user, a sub-channel, a crosslink sender, the
// author, the contact and last the stored name.
std::string HistoryItemAudioIn::generateTitle() const {
    auto contacts = contactList();
    auto sender = author();
    const std::string senderName = sender ? sender->name() : std::string();
    const std::string addressed = channelUserName();
    auto senderUser = contacts->getUser(senderName);
    // Prefers the display name from the contact list to the one the message's author carries.
    auto left = [&] {
        if (senderUser) return senderUser->displayName();
        return sender ? sender->getDisplayName() : std::string();
    };
    if (!addressed.empty()) {
        // The moderators case must be tested first. The addressed name is the sender's own there,
        // so the later cases would show the sender as the recipient.
        std::string right;
        // A listener's words to the moderators are addressed to himself, also when he
        // is none of this user's contacts.
        if (text::equalsIgnoreCase(senderName, addressed) && inAdminSubChannel()) {
            right = SystemHelper::localize("menu_moderators");
        } else if (auto account = AccountManager::getActiveAccount();
                   account && text::equalsIgnoreCase(addressed, account->username())) {
            right = SystemHelper::localize("label_you");
        } else if (auto user = contacts->getUser(addressed)) {
            right = user->displayName();
        } else {
            right = addressed;
        }
        return fmt::format("{} > {} ", left(), right);
    }
    if (!Utils::isNullOrEmpty(subChannel())) return fmt::format("{} > {} ", left(), subChannelLabel());
    if (sender && !Utils::isNullOrEmpty(sender->getCrosslinkSenderName())) {
        std::string title = sender->getDisplayName();
        // A sender shown as "Lee" with the company "North" gives "Lee @North".
        if (auto company = sender->getCrosslinkCompany(); !Utils::isNullOrEmpty(company)) title += " @" + *company;
        return title;
    }
    if (!senderName.empty()) return left();
    if (auto contact = getContact()) return contact->displayName();
    return from().value_or(std::string());
}

HistoryItemAudioInNew::HistoryItemAudioInNew(std::optional<std::string> historyId,
                                             std::optional<std::string> serverId) {
    setItemId(std::move(historyId));
    setServerId(std::move(serverId));
}

// Resets packets that were never stored. After saveData() the queue is already gone and nothing
// happens here.
HistoryItemAudioInNew::~HistoryItemAudioInNew() {
    if (auto data = audioDataEx_.get()) data->reset();
}

// The stored entry must not be null, as it is read at once. These values are copied once, whereas
// getTimestamp(), getServerId() and canRetry() keep asking the stored entry. The position is not
// copied and stays 0, so saveData() can write.
HistoryItemAudioInExisting::HistoryItemAudioInExisting(std::shared_ptr<HistoryItemAudioIn> stored)
    : inner_(std::move(stored)) {
    setTimestamp(inner_->getTimestamp());
    setRead(inner_->read());
    setItemId(inner_->itemId());
    setCodec(inner_->codec());
    setDuration(inner_->duration());
    HistoryItemAudio::setSubChannel(inner_->subChannel());
    setChannelUser(inner_->channelUser());
    setContactName(inner_->contactName());
    setAuthor(inner_->author());
}

// Equal to the very entry it wraps, by pointer, before the ordinary comparison is tried.
bool HistoryItemAudioInExisting::isEqual(const std::shared_ptr<const HistoryItem>& other) const {
    return other.get() == inner_.get() || HistoryItemAudioIn::isEqual(other);
}

void HistoryItemAudioInExisting::setData(std::optional<std::string> codec,
                                         std::optional<std::vector<uint8_t>> header,
                                         std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) {
    // Copied, because the next call moves the codec away.
    inner_->setCodec(codec);
    HistoryItemAudioIn::setData(std::move(codec), std::move(header), std::move(data), packetDuration);
    // Position 0 lets saveData() write again; after an earlier save it would otherwise take the
    // audio as stored and do nothing.
    setDataInfo(getAudioDataSize(), 0, duration());
}

// Runs from saveData() once this entry's own size and position are set; the stored entry's old
// range is replaced in the same step.
void HistoryItemAudioInExisting::onAudioStored() {
    inner_->setDataInfo(getAudioDataSize(), getAudioDataPosition(), duration());
}

// Clears the stored entry too. A failed saveData() calls the base version by name instead, so that
// this does not happen.
void HistoryItemAudioInExisting::resetAudioData() {
    HistoryItemAudioIn::resetAudioData();
    inner_->resetAudioData();
}

}  // namespace tovik
