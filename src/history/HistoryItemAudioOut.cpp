/*
 * Handles sent voice messages: the recipient, its form as JSON text in the database row, and the
 * answers about retry, age, icon and title. setContact() records the recipient's name and id and
 * whether it is a channel. matchContact() and getContact() prefer the id and use the name when
 * there is none, except that channels are matched by name. A restored entry may end up without a
 * recipient, so code that reads it has to allow for null.
 */
#include "history/HistoryItemAudioOut.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

constexpr double kOldAfterSeconds = 120;

bool isChannelType(int type) {
    return type == ContactTypeChannel || type == ContactTypeGroupChannel || type == ContactTypeConversation;
}

// A bare string is a name without an id, an object may carry both, and other kinds of value give
// null.
std::shared_ptr<const HistoryContact> recipientFromJson(const nlohmann::json& element) {
    if (element.is_string()) return std::make_shared<HistoryContact>(element.get<std::string>(), std::string());
    if (!element.is_object()) return nullptr;
    auto text = [&](const std::string& key) -> std::optional<std::string> {
        auto found = element.find(key);
        if (found == element.end() || found->is_null()) return std::nullopt;
        // Values that are not strings are taken as their JSON text, so a numeric id of 42 becomes
        // "42".
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    return std::make_shared<HistoryContact>(text(HistoryItem::tagName()), text(HistoryItem::tagId()));
}

}  // namespace

// Compares ids only, ignoring case; names play no part. A null contact counts as one with an empty
// id.
bool HistoryContact::isEqual(const std::shared_ptr<const HistoryContact>& other) const {
    const std::string theirs = other ? other->stringId().value_or(std::string()) : std::string();
    return text::equalsIgnoreCase(stringId_.value_or(std::string()), theirs);
}

HistoryItemAudioOut::HistoryItemAudioOut() { setType(HistoryItemKindAudioOut); }

HistoryRow HistoryItemAudioOut::serializeDb() const {
    HistoryRow row = HistoryItemAudio::serializeDb();
    // Each inner pair starts with a string, so the library builds an object and not an array.
    // Missing parts are written as empty strings, which the readers treat like absent ones.
    if (auto to = getTo())
        row.to = nlohmann::json{{tagName(), to->name().value_or(std::string())},
                                {tagId(), to->stringId().value_or(std::string())}}
                     .dump();
    row.type = valItemAudioOut();
    return row;
}

// Empty text gives a recipient with empty name and id, while text that is not JSON gives null. Of
// several elements the last usable one wins: ["ann", "bob", 5] gives bob, as 5 yields no contact.
std::shared_ptr<const HistoryContact> HistoryItemAudioOut::recipientFromText(const std::optional<std::string>& text) {
    if (Utils::isNullOrEmpty(text)) return std::make_shared<HistoryContact>(std::string(), std::string());
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) return nullptr;
    // Wraps a single value so that one loop serves both forms.
    if (!value.is_array()) value = nlohmann::json::array({value});
    std::shared_ptr<const HistoryContact> recipient;
    for (const auto& element : value)
        if (auto contact = recipientFromJson(element)) recipient = std::move(contact);
    return recipient;
}

bool HistoryItemAudioOut::restoreDb(const HistoryRow* row) {
    if (!HistoryItemAudio::restoreDb(row)) return false;
    // An unreadable recipient does not refuse the row: the entry is restored with a null one,
    // which matches no given contact.
    setTo(recipientFromText(row->to));
    return true;
}

void HistoryItemAudioOut::setContact(const std::shared_ptr<Contact>& contact,
                                     const std::optional<std::string>& subChannel,
                                     const std::optional<std::string>& channelUser) {
    // A null contact changes nothing, so an earlier recipient stays.
    if (!contact) return;
    setTo(std::make_shared<HistoryContact>(contact->name(), contact->getId()));
    HistoryItemAudio::setSubChannel(subChannel);
    setChannelUser(ChannelUser::initWithName(channelUser.value_or(std::string())));
    setContactChannel(isChannelType(contact->cType()));
}

void HistoryItemAudioOut::setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                                  std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) {
    // Counted before the queue is moved away in the next call.
    const int64_t slots = data ? data->size() : 0;
    HistoryItemAudio::setData(std::move(codec), std::move(header), std::move(data), packetDuration);
    // Replaces the duration, where a received message adds to it: 50 slots of 20 give 1000, and a
    // later call with 60 slots gives 1200.
    setDuration(int32_t(slots * packetDuration));
}

bool HistoryItemAudioOut::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return true;
    auto to = getTo();
    if (!to) return false;
    const std::string name = to->name().value_or(std::string());
    // Channels are compared by exact name, case included, even when an id is known. The two
    // comparisons below ignore case.
    if (isChannelType(contact->cType()) && contactChannel()) return contact->name().value_or(std::string()) == name;
    if (Utils::isNullOrEmpty(to->stringId())) return text::equalsIgnoreCase(name, contact->name());
    return text::equalsIgnoreCase(*to->stringId(), contact->getId());
}

std::shared_ptr<Contact> HistoryItemAudioOut::getContact() const {
    auto to = getTo();
    if (!to) return nullptr;
    auto contacts = Tovik::getClient()->getContactList();
    const std::string name = to->name().value_or(std::string());
    // With an id its result is final, even if null: the name is not tried afterwards.
    if (!Utils::isNullOrEmpty(to->stringId())) return contacts->findById(*to->stringId());
    // With only a name to go by, a user comes before a group channel of the same name.
    if (auto user = contacts->getUser(name)) return user;
    return contacts->getGroupChannel(name);
}

// The echo contact is ruled out only for direct messages; a channel may bear that name.
bool HistoryItemAudioOut::canRetry() const {
    if (getStatus() == DeliveryStatus::None) return false;
    return contactChannel() || !ContactList::isEchoName(contactName());
}

bool HistoryItemAudioOut::isPendingSend() const {
    // The largest retry count acts as a marker that keeps the entry out of the pending ones,
    // whatever willRetry() says.
    return willRetry() && !isLive() && getRetryCount() != std::numeric_limits<int32_t>::max();
}

// Unlike a received message, one in any state other than Recorded is old at once. A Recorded one
// turns old when more than 120 seconds have passed.
bool HistoryItemAudioOut::isOld() const {
    if (getStatus() != DeliveryStatus::Recorded) return true;
    return getTimestamp().value_or(0) + kOldAfterSeconds < TimeHelper::getServerSystemTime();
}

// A message in state None shows the same picture as a delivered one; states not listed give an
// empty name.
std::string HistoryItemAudioOut::stateImage() const {
    switch (getStatus()) {
        case DeliveryStatus::None:
        case DeliveryStatus::Delivered:
        case DeliveryStatus::Viewed: return "message_out.png";
        case DeliveryStatus::Failed: return "message_error.png";
        case DeliveryStatus::Sent:
        case DeliveryStatus::Removed: return "message_out_sent.png";
        case DeliveryStatus::Recorded: return "uploaded_light.png";
        default: return {};
    }
}

// An addressed user takes precedence over the sub-channel. A message with neither shows only the
// "you" label, without its recipient.
std::string HistoryItemAudioOut::generateTitle() const {
    const std::string you = SystemHelper::localize("label_you");
    if (const std::string addressed = channelUserName(); !addressed.empty())
        return fmt::format("{} > {} ", you, SystemHelper::getDisplayUserName(addressed));
    if (!Utils::isNullOrEmpty(subChannel())) return fmt::format("{} > {} ", you, subChannelLabel());
    return you;
}

}  // namespace tovik
