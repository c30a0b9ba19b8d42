/*
 * Builds text-alert history entries, maps them to and from database rows, and answers what the
 * history list asks about them. New entries pass through one factory that fills every field, while
 * stored ones are rebuilt by restoreDb, which must read the same columns serializeDb writes.
 * Retry, state image and title rest on base helpers shared with locations, given this entry's
 * direction.
 */
#include "history/HistoryItemAlert.h"

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "foundation/CryptoImpl.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Utils.h"
#include "kit/log/Log.h"

namespace tovik {

HistoryItemAlert::HistoryItemAlert() { setType(HistoryItemKindAlert); }

std::shared_ptr<HistoryItemAlert> HistoryItemAlert::initWithIncoming(bool incoming,
                                                                     std::optional<std::string> contactName,
                                                                     bool channel, std::optional<std::string> text,
                                                                     double timeStamp, int32_t level,
                                                                     std::shared_ptr<ChannelUser> author,
                                                                     bool sendingLocation) {
    // Zero means the caller has no time, so the current server time is used.
    if (timeStamp == 0) timeStamp = TimeHelper::getServerSystemTime();
    return initWithTimestamp(timeStamp, CryptoImpl::instance()->generateUuid(), incoming, std::move(contactName),
                             channel, std::move(text), level, std::move(author), sendingLocation);
}

std::shared_ptr<HistoryItemAlert> HistoryItemAlert::initWithTimestamp(
    double timestamp, std::string itemId, bool incoming, std::optional<std::string> contactNameIn, bool channel,
    std::optional<std::string> text, int32_t level, std::shared_ptr<ChannelUser> author, bool sendingLocation) {
    auto item = std::make_shared<HistoryItemAlert>();
    // The message guid starts equal to the item id. It has to be set first, because the next line
    // moves the string away.
    item->setMessageGuid(itemId);
    item->setItemId(std::move(itemId));
    item->setDirection(incoming ? 1 : 0);
    item->setContactName(std::move(contactNameIn));
    item->setContactChannel(channel);
    item->setAlertMessage(std::move(text));
    item->setTimestamp(timestamp);
    // Only an outgoing channel alert starts as Sent; incoming alerts and outgoing ones to a user
    // start as None.
    item->setStatus(!incoming && channel ? DeliveryStatus::Sent : DeliveryStatus::None, timestamp);
    item->setLevel(level);
    // Without an author the entry keeps the one it was constructed with.
    if (author) item->setAuthor(std::move(author));
    item->setSendingLocation(sendingLocation);
    item->setRead(true);
    return item;
}

HistoryRow HistoryItemAlert::serializeDb() const {
    HistoryRow row = HistoryItem::serializeDb();
    row.type = valItemAlertMessage();
    row.alertMessage = alertMessage();
    // Direction has no column of its own: an outgoing alert to "ann" stores to="ann", and
    // directionFromRow reads the filled `to` as 0.
    writeCounterpart(row, isIncoming(), contactName());
    row.int2 = retryCount_;
    row.int3 = level_;
    row.int4 = recipients_;
    row.int8 = sendingLocation_ ? 1 : 0;
    // The flags travel in the duration column, so restoreDb has to take them from there.
    row.duration = flags_;
    row.string1 = messageGuid();
    return row;
}

bool HistoryItemAlert::restoreDb(const HistoryRow* row) {
    // The base rejects a null row, so this check must precede every use of `row` below.
    if (!HistoryItem::restoreDb(row)) return false;
    setAlertMessage(row->alertMessage);
    retryCount_ = row->int2;
    level_ = row->int3;
    recipients_ = row->int4;
    flags_ = row->duration;
    setMessageGuid(row->string1);
    direction_ = directionFromRow(*row);
    setContactName(counterpartFromRow(*row));
    // Alert rows of older versions kept the channel flag in int1.
    if (!contactChannel() && row->int1 != 0) setContactChannel(true);
    sendingLocation_ = row->int8 != 0;
    return true;
}

// No contact given matches every entry. A missing or empty name on either side matches nothing;
// otherwise names are compared ignoring case.
bool HistoryItemAlert::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return true;
    auto mine = contactName();
    auto theirs = contact->name();
    if (Utils::isNullOrEmpty(mine) || Utils::isNullOrEmpty(theirs)) return false;
    return text::equalsIgnoreCase(*mine, *theirs);
}

std::string HistoryItemAlert::generateTitle() const {
    std::string title = messageTitle(isIncoming());
    if (auto sender = author()) {
        // An author with a crosslink company extends the title, for example "Ann" to "Ann @Sales".
        auto company = sender->getCrosslinkCompany();
        if (!Utils::isNullOrEmpty(company)) title += " @" + *company;
    }
    return title;
}

// Text of blanks alone counts as empty and yields the localized fallback.
std::string HistoryItemAlert::generateDescription() const {
    std::string text = text::trim(alertMessage().value_or(std::string()));
    return text.empty() ? SystemHelper::localize("tovik_me") : text;
}

bool HistoryItemAlert::canRetry() const {
    const bool answer = messageCanRetry(isIncoming());
    TLOG_VERBOSE("[HIA]->canRetry {} channel:{} statusTime: {:f} incoming:{} serverid:{}", answer ? "YES" : "NO",
                 contactChannel() ? "Yes" : "No", getStatusTime(), isIncoming() ? "Yes" : "No",
                 getServerId().value_or("(null)"));
    return answer;
}

// Only the image is returned; the state word serves the log line.
std::string HistoryItemAlert::stateImage() const {
    MessageState state = messageState(isIncoming());
    TLOG_VERBOSE("[HIA]stateImage - imageName:{} state:{}", state.image, state.word);
    return state.image;
}

}  // namespace tovik
