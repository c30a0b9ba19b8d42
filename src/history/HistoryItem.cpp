/*
 * Gives history entries their common behaviour: delivery status, the database row, ordering, and
 * the texts and icons a message is shown with. serializeDb and restoreDb are counterparts and must
 * agree on the columns; a timestamp travels as whole seconds from the clock's reference date plus
 * a fraction. The message helpers take the direction as a flag and work from the entry's status,
 * contact and author. Creating the first entry also installs the adapter through which the
 * contacts' delivery lists read entries.
 */
#include "history/HistoryItem.h"

#include <cmath>
#include <limits>

#include "contacts/ChannelUser.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/DeliveryItemFacts.h"
#include "contacts/User.h"
#include "foundation/Hex.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"

namespace tovik {

namespace {

// An entry with this retry count is not pending for sending, whatever willRetry() answers.
constexpr int32_t kRetryCountNever = std::numeric_limits<int32_t>::max();

// Turns an empty text into an absent one, so that a row does not hold empty strings for author
// details that are unknown.
std::optional<std::string> unlessEmpty(const std::optional<std::string>& text) {
    return Utils::isNullOrEmpty(text) ? std::nullopt : text;
}

// The entries as the contacts' delivery lists see them.
class EntryDeliveryFacts final : public DeliveryItemFacts {
public:
    Order compareById() const override { return HistoryItem::getCompareBlockId(); }
    Order compareByTime() const override { return HistoryItem::getCompareBlockTime(); }
    std::optional<std::string> itemId(const HistoryItem& item) const override { return item.itemId(); }
    int type(const HistoryItem& item) const override { return item.type(); }
    int inboxType(const HistoryItem& item) const override { return item.getInboxType(); }
    bool isPendingSend(const HistoryItem& item) const override { return item.isPendingSend(); }
    bool isPendingOffline(const HistoryItem& item) const override { return item.isPendingOffline(); }
    bool notified(const HistoryItem& item) const override { return item.notified(); }
    void setNotified(HistoryItem& item, bool notified) const override { item.setNotified(notified); }
    void setNewPending(HistoryItem& item, bool newPending) const override { item.setNewPending(newPending); }
};

}  // namespace

HistoryItem::HistoryItem() : author_(std::make_shared<ChannelUser>(std::string(), std::nullopt, 0)) {
    // Once, before any entry can reach a contact's lists.
    static const bool installed = [] {
        // C++ runs the initializer of a static local once, even when several threads create their
        // first entry together.
        DeliveryItemFacts::install(std::make_shared<EntryDeliveryFacts>());
        return true;
    }();
    (void)installed;
}

// Answers whether the status changed. Reports can arrive out of order, so a late Sent does not
// replace a received state, nor Delivered a Viewed one. Repeating the current status is refused as
// well, which keeps the time of its first report.
bool HistoryItem::advanceStatus(int32_t status, double time) {
    return deliveryStatus_.update([&](DeliveryStatus& current) {
        if (current.status == status || (status == DeliveryStatus::Sent && DeliveryStatus::isReceived(current.status)) ||
            (status == DeliveryStatus::Delivered && current.status == DeliveryStatus::Viewed))
            return false;
        current = DeliveryStatus{status, time};
        return true;
    });
}

// Entries are equal by id alone, and one without an id equals nothing, not even itself.
bool HistoryItem::isEqual(const std::shared_ptr<const HistoryItem>& other) const {
    if (!other) return false;
    auto mine = itemId();
    auto theirs = other->itemId();
    return !Utils::isNullOrEmpty(mine) && !Utils::isNullOrEmpty(theirs) && *mine == *theirs;
}

double HistoryItem::dateFix() const {
    auto time = getTimestamp();
    return TimeHelper::systemTimeToLocalTime(time.value_or(0));
}

std::string HistoryItem::generateTimeString() const { return SystemHelper::timeDifferenceHistory(dateFix()); }

std::string HistoryItem::statusString(int32_t status) {
    switch (status) {
        case DeliveryStatus::None: return "None";
        case DeliveryStatus::Failed: return "Failed";
        case DeliveryStatus::Sent: return "Sent";
        case DeliveryStatus::Delivered: return "Delivered";
        case DeliveryStatus::Viewed: return "Viewed";
        case DeliveryStatus::Removed: return "Removed";
        case DeliveryStatus::Recorded: return "Recorded";
        default: return "??";
    }
}

// Converting a double that does not fit int64_t is undefined in C++, so NaN becomes 0 and values
// out of range stop at the nearest limit. Others are cut toward zero: 1.75 gives 1 and -1.75 gives
// -1.
int64_t HistoryItem::wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (seconds >= kLimit) return std::numeric_limits<int64_t>::max();
    if (seconds <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

// The same second gives the same id, so a row without a usable id gets an equal one at each load.
std::string HistoryItem::idFromTime(int64_t time) { return StringHelper::md5hex(Hex::longToHex(time)); }

std::optional<int64_t> HistoryItem::storedTime() const {
    const auto time = getTimestamp();
    if (!time) return std::nullopt;
    return wholeSeconds(*time - kit::Clock::kReferenceDateSince1970);
}

// The remainder that storedTime() cuts off, with the sign of the time: 10.75 splits into 10 and
// 0.75, -1.25 into -1 and -0.25. Adding both parts gives the time back in restoreDb.
double HistoryItem::fractionOfSecond() const {
    const auto time = getTimestamp();
    if (!time || !std::isfinite(*time)) return 0;
    const double fraction = (*time - kit::Clock::kReferenceDateSince1970) - static_cast<double>(*storedTime());
    return std::abs(fraction) < 1 ? fraction : 0;  // a time past storedTime's range has none
}

HistoryRow HistoryItem::serializeDb() const {
    HistoryRow row;
    row.time = storedTime().value_or(0);
    row.timeFraction = fractionOfSecond();
    row.read = read();
    row.historyId = itemId();
    // Read once, so that the status and the time stored with it belong together.
    const DeliveryStatus status = deliveryStatus_.get();
    row.int5 = status.status;
    // Status times keep whole seconds only; unlike the entry's own time, their fraction is not
    // stored.
    row.int6 = wholeSeconds(status.time);
    row.string4 = getServerId();
    row.int7 = contactChannel() ? 1 : 0;
    if (auto user = author()) {
        row.author = unlessEmpty(user->name());
        row.string2 = unlessEmpty(user->fullName());
        row.string5 = unlessEmpty(user->getCrosslinkSenderName());
        // The full name fills two columns because restoring reads both: string6 goes into creating
        // the author, string2 is set as the full name afterwards.
        row.string6 = row.string2;
        if (auto link = user->getCrosslink()) {
            row.string7 = unlessEmpty(link->getCompany());
            row.string8 = unlessEmpty(link->getId());
            row.string9 = unlessEmpty(link->getLogoUrl());
        }
    }
    return row;
}

std::shared_ptr<ChannelUser> HistoryItem::authorFromRow(const HistoryRow& row,
                                                        const std::optional<std::string>& fullName,
                                                        const std::optional<std::string>& senderName) {
    auto user = ChannelUser::initWithName(row.author, row.string6, 0, 0, row.string8, row.string7, row.string9,
                                          senderName);
    // Creating the author may yield nothing, and the entry is then restored without one. An absent
    // full name is set as an empty string.
    if (user) user->setFullName(fullName.value_or(std::string()));
    return user;
}

std::shared_ptr<ChannelUser> HistoryItem::restoreAuthor(const HistoryRow& row) const {
    return authorFromRow(row, row.string2, row.string5);
}

// Without a row it answers false and leaves the entry unchanged.
bool HistoryItem::restoreDb(const HistoryRow* row) {
    if (!row) return false;
    // Reverses the split made by storedTime() and fractionOfSecond(), moving the time back from
    // the reference date to 1970.
    setTimestamp(static_cast<double>(row->time) + row->timeFraction + kit::Clock::kReferenceDateSince1970);
    setRead(row->read);
    // Only an id of 32 characters, the length of an MD5 digest in hex, is taken over; otherwise
    // one is derived from the stored whole seconds.
    if (row->historyId && row->historyId->size() == 32)
        setItemId(row->historyId);
    else
        setItemId(idFromTime(row->time));
    // A stored status is set as it stands, not passed through advanceStatus, which judges new
    // reports against the current one.
    setStatus(row->int5, static_cast<double>(row->int6));
    setServerId(row->string4);
    setAuthor(restoreAuthor(*row));
    setContactChannel(row->int7 != 0);
    return true;
}

bool HistoryItem::matchContact(const std::shared_ptr<Contact>&) const { return false; }

// Channels and users are looked up separately, so contactChannel() must be set before this is
// asked. An absent name is searched for as an empty one.
std::shared_ptr<Contact> HistoryItem::getContact(const std::shared_ptr<ContactList>& contactList) const {
    if (!contactList) return nullptr;
    const std::string name = contactName().value_or(std::string());
    if (contactChannel()) return contactList->getChannel(name);
    return contactList->getUser(name);
}

// True when the type is exactly one bit and that bit is among the admin kinds. Clearing the lowest
// set bit leaves 0 only for a single bit: 8 & 7 is 0, while 12 & 11 is 8.
bool HistoryItem::isAdminType() const { return (type_ & kHistoryItemAdminKinds) != 0 && (type_ & (type_ - 1)) == 0; }

HistoryItem::CompareBlock HistoryItem::getCompareBlockId() {
    return [](const std::shared_ptr<HistoryItem>& a, const std::shared_ptr<HistoryItem>& b) {
        auto idOf = [](const std::shared_ptr<HistoryItem>& item) {
            return item ? item->itemId().value_or(std::string()) : std::string();
        };
        // A missing entry or id counts as an empty string and so sorts first. The result is
        // brought to -1, 0 or 1, since compare() promises only a sign.
        int order = idOf(a).compare(idOf(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
}

HistoryItem::CompareBlock HistoryItem::getCompareBlockTime() {
    return [](const std::shared_ptr<HistoryItem>& a, const std::shared_ptr<HistoryItem>& b) {
        const std::optional<int64_t> timeA = a ? a->storedTime() : std::nullopt;
        const std::optional<int64_t> timeB = b ? b->storedTime() : std::nullopt;
        // Entries without a time sort after those with one, and two without are equal. Times
        // compare by whole seconds, so 10.2 and 10.9 count as equal.
        if (!timeA.has_value() || !timeB.has_value()) return timeA.has_value() ? -1 : (timeB.has_value() ? 1 : 0);
        const int64_t first = timeA.value();
        const int64_t second = timeB.value();
        return first < second ? -1 : (first > second ? 1 : 0);
    };
}

// Orders by the time of the last status change, earliest first; a missing entry counts as time 0.
HistoryItem::CompareBlock HistoryItem::getCompareBlockStatusTime() {
    return [](const std::shared_ptr<HistoryItem>& a, const std::shared_ptr<HistoryItem>& b) {
        const double first = a ? a->getStatusTime() : 0;
        const double second = b ? b->getStatusTime() : 0;
        if (first == second) return 0;
        return first > second ? 1 : -1;
    };
}

// The recipient column wins when both are filled, in line with directionFromRow, which calls such
// a row outgoing.
std::string HistoryItem::counterpartFromRow(const HistoryRow& row) {
    if (!Utils::isNullOrEmpty(row.to)) return *row.to;
    if (!Utils::isNullOrEmpty(row.from)) return *row.from;
    return {};
}

// Answers 1 for incoming and 0 for outgoing. The direction is not stored by itself: a filled
// recipient means outgoing, so a row with neither name reads as incoming.
int32_t HistoryItem::directionFromRow(const HistoryRow& row) { return Utils::isNullOrEmpty(row.to) ? 1 : 0; }

// Fills one column and leaves the other alone. An incoming entry's row must have no recipient, or
// it would be read back as outgoing.
void HistoryItem::writeCounterpart(HistoryRow& row, bool incoming, const std::optional<std::string>& name) {
    if (incoming)
        row.from = name;
    else
        row.to = name;
}

// Picks the icon and the text key for an entry. Incoming ones look the same whatever their status.
HistoryItem::MessageState HistoryItem::messageState(bool incoming) const {
    if (incoming) return {"message_in.png", ""};
    const DeliveryStatus status = deliveryStatus_.get();
    switch (status.status) {
        case DeliveryStatus::None:
            // The status time tells apart two cases of None: 0 shows the plain outgoing icon, any
            // other time the uploaded one.
            return {status.time == 0 ? "message_out.png" : "uploaded_light.png", "HS_NONE"};
        case DeliveryStatus::Failed: return {"message_error.png", "HS_FAILED"};
        case DeliveryStatus::Sent:
        case DeliveryStatus::Removed:
            return {contactChannel() ? "message_out.png" : "message_out_sent.png", "HS_SENT"};
        case DeliveryStatus::Delivered: return {"message_out.png", "HS_DELIVERED"};
        case DeliveryStatus::Viewed: return {"message_out.png", "AF_VIEWED"};
        case DeliveryStatus::Recorded: return {"uploaded_light.png", "HS_RECORDED"};
        default: return {"", ""};
    }
}

// Channel entries and those whose status time is still 0 cannot be retried. Beyond that an
// outgoing entry always can, an incoming one only with a server id.
bool HistoryItem::messageCanRetry(bool incoming) const {
    if (contactChannel() || getStatusTime() == 0) return false;
    if (!incoming) return true;
    return !Utils::isNullOrEmpty(getServerId());
}

bool HistoryItem::messageIsPendingSend(bool incoming) const {
    return !incoming && !isLive() && getRetryCount() != kRetryCountNever && willRetry();
}

// Outgoing messages are titled with the localized word for the user. Incoming ones take the best
// name known: the contact list's display name first, then what the entry itself carries.
std::string HistoryItem::messageTitle(bool incoming) const {
    if (!incoming) return SystemHelper::localize("label_you");
    const std::string name = contactName().value_or(std::string());
    auto contacts = Tovik::getClient()->getContactList();
    if (!contactChannel()) {
        auto user = contacts->getUser(name);
        return user ? user->displayName() : name;
    }
    auto sender = author();
    const std::string senderName = sender ? sender->name() : std::string();
    // In a channel the sender is looked up, or the channel's name when the sender has none.
    if (auto user = contacts->getUser(senderName.empty() ? name : senderName)) return user->displayName();
    if (senderName.empty()) return name;
    // Reached only with a sender name that is not empty, which implies that sender is set.
    return sender->getDisplayName();
}

// Fills placeholders in one pass from left to right, so a '%' inside an inserted value is not
// expanded again. With the pair "%n" and "Ann", "%n called" becomes "Ann called". Placeholders
// have to begin with '%', as the pairs are tried only there.
std::string HistoryItem::localizedSentence(const std::string& key,
                                           const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string pattern = SystemHelper::localize(key);
    std::string sentence;
    size_t position = 0;
    while (position < pattern.size()) {
        bool replaced = false;
        if (pattern[position] == '%') {
            // The first matching pair wins, so a placeholder that begins with another one must
            // come before it in the list, "%10" before "%1".
            for (const auto& [placeholder, value] : values) {
                if (pattern.compare(position, placeholder.size(), placeholder) == 0) {
                    sentence += value;
                    position += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' that starts no known placeholder is copied like any other character.
        if (!replaced) sentence += pattern[position++];
    }
    // An empty value at either end would otherwise leave a stray space.
    return text::trim(sentence);
}

// Falls back to the given name when the contact list does not know the user.
std::string HistoryItem::displayNameOfUser(const std::string& name) {
    if (auto user = Tovik::getClient()->getContactList()->getUser(name)) return user->displayName();
    return name;
}

std::shared_ptr<Contact> HistoryItem::messageContact() const {
    // Stops here because getContact would search for an empty name instead.
    if (!contactName()) return nullptr;
    return getContact(Tovik::getClient()->getContactList());
}

}  // namespace tovik
