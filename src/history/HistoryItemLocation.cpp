/*
 * Builds the history entry of a location and converts it to and from its stored row. New entries
 * come from the two initWithTimestamp factories; the shorter one supplies the time and the id and
 * hands over to the longer. serializeDb and restoreDb mirror each other column by column, so a
 * change to one needs the same change in the other. Coordinates and accuracy are stored as text,
 * and the base class handles its part of the row first.
 */
#include "history/HistoryItemLocation.h"

#include <fmt/format.h>

#include <cstdlib>

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "foundation/CryptoImpl.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Utils.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// The shortest decimal text that reads back as the same double.
std::string decimalText(double value) { return fmt::format("{}", value); }

// The leading number of the text; 0 when it starts with none.
double decimalValue(const std::optional<std::string>& text) {
    if (!text) return 0;
    // strtod throws nothing and stops at the first character that does not fit, so "12.5 m" gives
    // 12.5.
    return std::strtod(text->c_str(), nullptr);
}

}  // namespace

HistoryItemLocation::HistoryItemLocation() { setType(HistoryItemKindLocation); }

std::shared_ptr<HistoryItemLocation> HistoryItemLocation::initWithTimestamp(
    int64_t timestamp, bool incoming, std::optional<std::string> contactName, bool channel,
    std::shared_ptr<ChannelUser> author, double latitude, double longitude,
    std::optional<std::string> reverseGeocodedLocation, double accuracy) {
    // Only this overload turns 0 into the current server time; the one taking an id stores the
    // timestamp as given.
    if (timestamp == 0) timestamp = wholeSeconds(TimeHelper::getServerSystemTime());
    return initWithTimestamp(timestamp, CryptoImpl::instance()->generateUuid(), incoming, std::move(contactName),
                             channel, std::move(author), latitude, longitude, std::move(reverseGeocodedLocation),
                             accuracy);
}

std::shared_ptr<HistoryItemLocation> HistoryItemLocation::initWithTimestamp(
    int64_t timestamp, std::string itemId, bool incoming, std::optional<std::string> contactName, bool channel,
    std::shared_ptr<ChannelUser> author, double latitude, double longitude,
    std::optional<std::string> reverseGeocodedLocation, double accuracy) {
    auto item = std::make_shared<HistoryItemLocation>();
    // Copied here first, because the next line moves itemId away; both ids end up equal.
    item->setMessageGuid(itemId);
    item->setItemId(std::move(itemId));
    item->setDirection(incoming ? 1 : 0);
    item->setContactName(std::move(contactName));
    item->setContactChannel(channel);
    if (author) item->setAuthor(std::move(author));
    item->setReverseGeocodedLocation(std::move(reverseGeocodedLocation));
    item->setLatitude(latitude);
    item->setLongitude(longitude);
    item->setAccuracy(accuracy);
    const auto seconds = static_cast<double>(timestamp);
    item->setTimestamp(seconds);
    // A new outgoing entry starts as Sent, so isPendingOffline and willRetry, which ask for None,
    // are false for it.
    item->setStatus(incoming ? DeliveryStatus::None : DeliveryStatus::Sent, seconds);
    item->setRead(true);
    return item;
}

HistoryRow HistoryItemLocation::serializeDb() const {
    HistoryRow row = HistoryItem::serializeDb();
    row.type = valItemLocation();
    writeCounterpart(row, isIncoming(), contactName());
    row.int1 = retryCount_;
    row.string1 = messageGuid();
    row.string2 = decimalText(latitude_);
    row.string3 = decimalText(longitude_);
    row.string5 = decimalText(accuracy_);
    row.string4 = reverseGeocodedLocation();
    row.string10 = getServerId();
    return row;
}

std::shared_ptr<ChannelUser> HistoryItemLocation::restoreAuthor(const HistoryRow& row) const {
    return authorFromRow(row, row.string6, std::nullopt);
}

bool HistoryItemLocation::restoreDb(const HistoryRow* row) {
    // No field of this class is set, and the row is not read here, until the base restore has
    // accepted it.
    if (!HistoryItem::restoreDb(row)) return false;
    setServerId(row->string10);
    setContactName(counterpartFromRow(*row));
    setMessageGuid(row->string1);
    retryCount_ = row->int1;
    latitude_ = decimalValue(row->string2);
    longitude_ = decimalValue(row->string3);
    accuracy_ = decimalValue(row->string5);
    setReverseGeocodedLocation(row->string4);
    direction_ = directionFromRow(*row);
    return true;
}

// Only a named contact of type 0 can match, with case ignored: "Anna" matches "anna". A null
// contact matches nothing, unlike in HistoryItemMedia, where it matches every entry.
bool HistoryItemLocation::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact || contact->cType() != 0) return false;
    auto name = contact->name();
    return name && text::equalsIgnoreCase(*name, contactName());
}

std::string HistoryItemLocation::generateDescription() const {
    // Trimming makes a place text of blanks count as empty, so it too gets the localized default.
    std::string place = text::trim(reverseGeocodedLocation().value_or(std::string()));
    return place.empty() ? SystemHelper::localize("send_location_default") : place;
}

std::string HistoryItemLocation::stateImage() const {
    MessageState state = messageState(isIncoming());
    TLOG_VERBOSE("[HIL]stateImage - imageName:{} state:{}", state.image, state.word);
    return state.image;
}

}  // namespace tovik
