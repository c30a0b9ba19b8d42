/*
 * Keeps a picture's history entry in step with the ImageMessage it wraps, stores both as one row,
 * and derives the entry's title and state icon. Most getters and setters pass straight to the
 * message, but contact name and author are written to the base entry as well, and flags and votes
 * stay in the entry until they are asked for. Whether the picture belongs to a channel is not
 * stored as such: it follows from the author having a name, and contact lookup, matching,
 * moderation and titles all build on that.
 */
#include "history/HistoryItemMedia.h"

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "history/HistoryItemKind.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

// Written to the codec column in place of an empty source, so such a picture reads back with the
// source "unknown" rather than an empty one.
constexpr const char* kUnknownSource = "unknown";
// The trailing space is part of the title: "You" and "Bob" give "You > Bob ".
constexpr const char* kJoinFormat = "{} > {} ";

std::string orEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// Reads the server addresses back from their column. A JSON array such as ["a","b"] gives two
// addresses, with entries that are not strings skipped; other content, such as plain text "a", is
// taken whole as a single address.
std::vector<std::string> addressesFromColumn(const std::string& column) {
    // With false as the last argument a parse error yields a discarded value instead of an
    // exception; that value is not an array, so the plain text case below takes over.
    nlohmann::json parsed = nlohmann::json::parse(column, nullptr, false);
    if (parsed.is_array()) {
        std::vector<std::string> addresses;
        for (const auto& entry : parsed)
            if (entry.is_string()) addresses.push_back(entry.get<std::string>());
        return addresses;
    }
    return {column};
}

}  // namespace

HistoryItemMedia::HistoryItemMedia() : im_(std::make_shared<ImageMessage>()) {
    setType(HistoryItemKindImage);
    // Gives the message the base's author from the start, so that both hold the same one.
    im()->setAuthor(HistoryItem::author());
}

std::shared_ptr<HistoryItemMedia> HistoryItemMedia::initWithMediaId(const std::string& guid,
                                                                    const std::string& contactName) {
    auto entry = std::make_shared<HistoryItemMedia>();
    // The constructor has already set the picture kind, so it is put back to 0 here.
    entry->setType(0);
    // Must come before setContactName: that call writes the name into the wrapped message, and a
    // name set earlier would be lost with the message replaced here.
    entry->setImageMessage(std::make_shared<ImageMessage>(guid));
    entry->setContactName(contactName);
    return entry;
}

// Swaps the wrapped message and brings the base back in line with it. The message's contact name
// wins, and so does its author if it has one; otherwise the base's author is handed to the
// message. Null leaves the entry unchanged.
void HistoryItemMedia::setImageMessage(std::shared_ptr<ImageMessage> message) {
    if (!message) return;
    im_.set(message);
    // The qualified call updates the base alone; this class's own setter would also write the name
    // back into the message it came from.
    HistoryItem::setContactName(message->contactName());
    if (auto user = message->author())
        HistoryItem::setAuthor(user);
    else
        message->setAuthor(HistoryItem::author());
}

// Returns the wrapped message itself, not a copy, so the contact and flags set here are seen by
// everyone who holds it. setFlags changes only the entry, and a new value reaches the message on
// the next call of this method.
std::shared_ptr<ImageMessage> HistoryItemMedia::imageMessage() const {
    auto message = im();
    const std::string name = message->contactName();
    auto contacts = Tovik::getClient()->getContactList();
    std::shared_ptr<Contact> contact;
    if (isChannel())
        contact = contacts->getChannel(name);
    else
        contact = contacts->getUser(name);
    if (!contact) contact = Contact::initWithName(name, isChannel() ? ContactTypeChannel : ContactTypeUser);
    message->setContact(contact);
    message->setFlags(flags_);
    return message;
}

// ---- Read-through fields ----------------------------------------------------------

int32_t HistoryItemMedia::direction() const { return im()->direction(); }
void HistoryItemMedia::setDirection(int32_t direction) { im()->setDirection(direction); }
int32_t HistoryItemMedia::retries() const { return im()->retries(); }
void HistoryItemMedia::setRetries(int32_t retries) { im()->setRetries(retries); }
std::optional<std::string> HistoryItemMedia::contactName() const { return im()->contactName(); }
void HistoryItemMedia::setContactName(std::optional<std::string> name) {
    // The message cannot hold a missing name and gets an empty one, while the base keeps the null.
    // This line must come first, as the next one moves the name away.
    im()->setContactName(orEmpty(name));
    HistoryItem::setContactName(std::move(name));
}
std::string HistoryItemMedia::mediaGuid() const { return im()->messageGuid(); }
std::shared_ptr<ChannelUser> HistoryItemMedia::author() const { return im()->author(); }
void HistoryItemMedia::setAuthor(std::shared_ptr<ChannelUser> author) {
    im()->setAuthor(author);
    HistoryItem::setAuthor(std::move(author));
}
std::vector<std::string> HistoryItemMedia::serverAddresses() const { return im()->serverAddresses(); }
void HistoryItemMedia::setServerAddresses(std::vector<std::string> addresses) {
    im()->setServerAddresses(std::move(addresses));
}
std::string HistoryItemMedia::mediaSource() const { return im()->imageSource(); }
void HistoryItemMedia::setMediaSource(std::string source) { im()->setImageSource(std::move(source)); }
std::string HistoryItemMedia::contentType() const { return im()->contentType(); }
void HistoryItemMedia::setContentType(std::string type) { im()->setContentType(std::move(type)); }
std::string HistoryItemMedia::jsonReviewResponse() const { return im()->jsonReviewResponse(); }
void HistoryItemMedia::setJsonReviewResponse(std::string json) { im()->setJsonReviewResponse(std::move(json)); }
std::string HistoryItemMedia::reviewedBy() const { return im()->reviewedBy(); }
void HistoryItemMedia::setReviewedBy(std::string name) { im()->setReviewedBy(std::move(name)); }
std::string HistoryItemMedia::channelUser() const { return im()->channelUser(); }
void HistoryItemMedia::setChannelUser(std::string name) { im()->setChannelUser(std::move(name)); }
std::string HistoryItemMedia::subChannel() const { return im()->subChannel(); }
void HistoryItemMedia::setSubChannel(std::string name) { im()->setSubChannel(std::move(name)); }
std::optional<std::string> HistoryItemMedia::vid() const {
    std::string vid = im()->vid();
    if (vid.empty()) return std::nullopt;
    return vid;
}
void HistoryItemMedia::setVid(std::string vid) { im()->setVid(std::move(vid)); }

// A direct picture can still have an author object, but one with an empty name, as restoreDb
// creates; so the name is tested and not just the pointer.
bool HistoryItemMedia::isChannel() const {
    auto user = author();
    return user && !user->name().empty();
}

// ---- Files ----------------------------------------------------------------------------

bool HistoryItemMedia::saveMedia(const std::shared_ptr<ImageMessage>& message) {
    if (!message) return false;
    // Held over both writes, so that getImage cannot run between them.
    std::lock_guard guard(lock_);
    auto own = im();
    own->setThumbnailData(message->thumbnailData());
    own->setImageData(message->imageData());
    return true;
}

std::shared_ptr<const kit::Image> HistoryItemMedia::getImage() const {
    std::lock_guard guard(lock_);
    return im()->getImage();
}

std::shared_ptr<const kit::Image> HistoryItemMedia::getThumbnailImage() const { return im()->getThumbnailImage(); }

bool HistoryItemMedia::deleteMediaFiles() { return im()->deleteMediaFiles(); }

// ---- Rows -----------------------------------------------------------------------------

HistoryRow HistoryItemMedia::serializeDb() const {
    // The base fills its columns first and the picture's values then go on top. Several columns
    // carry something other than their name says: duration holds the flags, size the retries, data
    // the time taken and subChannel the content type, while the real sub channel goes to string12.
    // restoreDb must read the same columns.
    HistoryRow row = HistoryItem::serializeDb();
    row.type = valItemImageMessage();
    row.alertMessage = mediaGuid();
    const std::string source = mediaSource();
    row.codec = source.empty() ? std::string(kUnknownSource) : source;
    // The direction has no column of its own. The name goes to from for an incoming picture and to
    // to for others, and restoreDb takes an empty to as incoming.
    if (direction() == 1)
        row.from = contactName();
    else
        row.to = contactName();
    row.duration = flags_;
    row.size = retries();
    row.int1 = voteState_;
    row.int2 = voteLikes_;
    row.int3 = voteUnlikes_;
    row.int4 = lastVoteUpdate_;
    row.data = timeAquired_;
    row.subChannel = contentType();
    row.channelUser = nlohmann::json(serverAddresses()).dump();
    row.string1 = reviewedBy();
    row.string2 = jsonReviewResponse();
    row.string3 = im()->vid();
    row.string11 = channelUser();
    row.string12 = subChannel();
    return row;
}

bool HistoryItemMedia::restoreDb(const HistoryRow* row) {
    if (!HistoryItem::restoreDb(row)) return false;
    auto message = im();
    // The qualified name calls the UnFinishedMessage version directly, bypassing any that
    // ImageMessage declares itself.
    message->UnFinishedMessage::setMessageGuid(orEmpty(row->alertMessage));
    message->setImageSource(orEmpty(row->codec));
    message->setDirection(Utils::isNullOrEmpty(row->to) ? 1 : 0);
    flags_ = row->duration;
    message->setRetries(row->size);
    timeAquired_ = row->data;
    message->setContentType(orEmpty(row->subChannel));
    // An empty column leaves the message's addresses as they are instead of parsing an empty text
    // into one blank address.
    if (!Utils::isNullOrEmpty(row->channelUser)) message->setServerAddresses(addressesFromColumn(*row->channelUser));
    message->setReviewedBy(orEmpty(row->string1));
    message->setVid(orEmpty(row->string3));
    message->setJsonReviewResponse(orEmpty(row->string2));
    setContactName(counterpartFromRow(*row));
    voteState_ = row->int1;
    voteLikes_ = row->int2;
    voteUnlikes_ = row->int3;
    lastVoteUpdate_ = row->int4;
    message->setChannelUser(orEmpty(row->string11));
    message->setSubChannel(orEmpty(row->string12));
    // The base restore makes no author from an empty column: a direct picture.
    auto user = HistoryItem::author();
    if (!user) user = std::make_shared<ChannelUser>(std::string(), std::nullopt, 0);
    setAuthor(user);
    return true;
}

// ---- Contacts -------------------------------------------------------------------------

std::shared_ptr<Contact> HistoryItemMedia::getContact() const {
    auto contacts = Tovik::getClient()->getContactList();
    const std::string name = orEmpty(contactName());
    if (isChannel()) return contacts->getChannel(name);
    return contacts->getUser(name);
}

// A null contact acts as no filter and matches every entry. Otherwise both names must be non-empty
// and equal apart from case, and the kinds must agree: a user called "news" does not match a
// picture from the channel "news".
bool HistoryItemMedia::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return true;
    const std::string mine = orEmpty(contactName());
    const std::string theirs = orEmpty(contact->name());
    if (mine.empty() || theirs.empty()) return false;
    switch (contact->cType()) {
        case ContactTypeUser:
            if (isChannel()) return false;
            break;
        case ContactTypeChannel:
        case ContactTypeGroupChannel:
        case ContactTypeConversation:
            if (!isChannel()) return false;
            break;
        default: return false;
    }
    return text::equalsIgnoreCase(mine, theirs);
}

// With a null contact the guid is not looked at and the result is true; otherwise contact and guid
// must both match, and an empty guid on either side does not.
bool HistoryItemMedia::matchContact(const std::shared_ptr<Contact>& contact, const std::string& guid) const {
    if (!contact) return true;
    if (!matchContact(contact)) return false;
    const std::string mine = mediaGuid();
    return !mine.empty() && !guid.empty() && text::equalsIgnoreCase(mine, guid);
}

bool HistoryItemMedia::imageNeedsModeration() const {
    if (!isChannel()) return false;
    const std::string name = orEmpty(contactName());
    if (!Tovik::getProfileList()->getChannelProfile(name)) return false;
    auto channel = Tovik::getClient()->getContactList()->getChannel(name);
    if (!channel || !channel->canModerate()) return false;
    // Once a reviewer's name is stored the picture no longer counts, even while the review flag is
    // still set.
    return reviewedBy().empty() && (flags_ & IF_NEEDS_REVIEW) != 0;
}

// ---- Titles and state -----------------------------------------------------------------

bool HistoryItemMedia::isAdminSubChannel() const {
    return text::equalsIgnoreCase(subChannel(), TovikProtocol::subchannelTypeAdmin());
}

std::string HistoryItemMedia::groupName() const {
    // Every sub channel other than the admin one gets the untrusted users label, an empty one
    // included, so the title methods ask for it only when a sub channel is set.
    return SystemHelper::localize(isAdminSubChannel() ? "menu_moderators" : "label_untrusted_users");
}

std::string HistoryItemMedia::senderName() const {
    auto user = author();
    const std::string name = user ? user->name() : std::string();
    // The name in the contact list takes precedence over the one the author object brings along.
    if (auto listed = Tovik::getClient()->getContactList()->getUser(name)) return listed->displayName();
    return user ? user->getDisplayName() : name;
}

std::string HistoryItemMedia::generateTitle() const {
    return direction() != 0 ? generateTitleIn() : generateTitleOut();
}

std::string HistoryItemMedia::generateTitleOut() const {
    const std::string you = SystemHelper::localize("label_you");
    // A named recipient outranks the sub channel: with both set, the title names the recipient and
    // the group is left out.
    const std::string recipient = channelUser();
    if (recipient.empty()) {
        if (subChannel().empty()) return you;
        return fmt::format(kJoinFormat, you, groupName());
    }
    return fmt::format(kJoinFormat, you, SystemHelper::getDisplayUserName(recipient));
}

std::string HistoryItemMedia::generateTitleIn() const {
    const std::string recipient = channelUser();
    auto contacts = Tovik::getClient()->getContactList();
    // Without recipient or sub channel the title is the sender alone. A crosslink sender shows as
    // "Ann @North" when the link has a company, as "Ann" when not.
    if (recipient.empty() && subChannel().empty()) {
        auto user = author();
        const auto crosslinkSender = user ? user->getCrosslinkSenderName() : std::nullopt;
        if (Utils::isNullOrEmpty(crosslinkSender)) {
            if (isChannel()) return senderName();
            const std::string name = orEmpty(contactName());
            auto listed = contacts->getUser(name);
            return listed ? listed->displayName() : name;
        }
        // user cannot be null here, because a crosslink sender name can only have come from it.
        std::string title = user->getDisplayName();
        auto link = user->getCrosslink();
        const std::string company = link ? orEmpty(link->getCompany()) : std::string();
        if (!company.empty()) title += fmt::format(" @{}", company);
        return title;
    }
    // A sub channel is certain to be set at this point, since the case with neither value has
    // returned above.
    if (recipient.empty()) return fmt::format(kJoinFormat, senderName(), groupName());
    std::string right;
    // A listener's picture to the moderators is addressed to himself, also when he is
    // none of this user's contacts.
    const auto user = author();
    // Must stay ahead of the contact lookup: a listed sender Ann writing to the moderators would
    // otherwise be titled "Ann > Ann ".
    if (user && text::equalsIgnoreCase(user->name(), recipient) && isAdminSubChannel())
        right = SystemHelper::localize("menu_moderators");
    else if (text::equalsIgnoreCase(recipient, Tovik::getClient()->username()))
        right = SystemHelper::localize("label_you");
    else if (auto listed = contacts->getUser(recipient))
        right = listed->displayName();
    else
        right = recipient;
    return fmt::format(kJoinFormat, senderName(), right);
}

std::string HistoryItemMedia::stateImage() const {
    struct Row {
        int32_t bit;
        const char* state;
        const char* image;
    };
    // The order is the priority, as the first row whose bit is set decides. With
    // IF_CLIENT_NOTIFIED and IF_IMAGE_UPLOADED both set the result is message_out_sent.png,
    // because the notified row comes first.
    static constexpr Row kRows[] = {
        {IF_NOT_AUTHORIZED, "IF_NOT_AUTHORIZED", "message_error.png"},
        {IF_CLIENT_NOTIFY_FAILED, "IF_CLIENT_NOTIFY_FAILED", "message_out_sending.png"},
        {IF_CLIENT_DOWNLOADED, "IF_CLIENT_DOWNLOADED", "message_out.png"},
        {IF_THUMBNAIL_UPLOAD_FAILED, "IF_THUMBNAIL_UPLOAD_FAILED", "message_out_sending.png"},
        {IF_IMAGE_UPLOAD_FAILED, "IF_IMAGE_UPLOAD_FAILED", "message_out_sending.png"},
        {IF_OFFLINE, "IF_OFFLINE", "message_out_sending.png"},
        {IF_CLIENT_NOTIFIED, "IF_CLIENT_NOTIFIED", "message_out_sent.png"},
        {IF_THUMBNAIL_UPLOADED, "IF_THUMBNAIL_UPLOADED", "message_out_sending.png"},
        {IF_IMAGE_UPLOADED, "IF_IMAGE_UPLOADED", "message_out_sending.png"},
        {IF_RECEIPT_SENT, "IF_RECEIPT_SENT", "message_in.png"},
        {IF_THUMBNAIL_DOWNLOADED, "IF_THUMBNAIL_DOWNLOADED", "message_out_sending.png"},
        {IF_IMAGE_DOWNLOADED, "IF_IMAGE_DOWNLOADED", "message_out_sending.png"},
        {IF_CLIENT_NOTIFICATION, "IF_CLIENT_NOTIFICATION", "message_out_sending.png"},
    };
    // Read once, so that all tests below see the same value even if another thread changes the
    // flags meanwhile.
    const int32_t flags = flags_;
    // Checked before the table, whose failure rows mostly show the sending icon: a failed picture
    // keeps that icon up to 9 retries and turns to the error icon at 10.
    if (ImageMessage::hasFailed(flags) && retries() >= 10) {
        TLOG_VERBOSE("[HIM] state TO_MANY_RETRIES");
        return "message_error.png";
    }
    for (const Row& row : kRows) {
        if ((flags & row.bit) == 0) continue;
        TLOG_VERBOSE("[HIM] state {}", row.state);
        return row.image;
    }
    // Flags that are set but match no row give an empty image name; only a value of 0 gets the
    // sending icon.
    if (flags != 0) return {};
    TLOG_VERBOSE("[HIM] state IF_NONE");
    return "message_out_sending.png";
}

}  // namespace tovik
