// Text alerts: incoming ones read, filtered for repeats, stored, announced and
// receipted; outgoing ones to users and channels.
#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "hub/Recents.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/HistoryEvents.h"
#include "hub/Alerter.h"
#include "kit/crash/CrashReporter.h"
#include "media/NetworkCallAlert.h"
#include "media/NetworkChannelAlert.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemKind.h"
#include "hub/IncomingCommandTable.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "media/CallAlertFilter.h"
#include "media/MessageJson.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {
using Kind = IncomingCommandTable::VerifiedKind;

// The integer under the key; the fallback when it is missing or no number.
int64_t integerOf(const nlohmann::json& json, const char* key, int64_t fallback) {
    return json.is_object() && json.contains(key) ? JsonHelper::integerForKey(json, key, fallback) : fallback;
}
}  // namespace

// Connects the two verified commands with their handlers; the text a handler returns is the reply.
// The handlers take their last two arguments in opposite orders, which matters when a row is
// copied.
void addAlertRows(IncomingCommandTable& table) {
    table.addVerified(Kind::Alert, [](TovikClient& hub, const IncomingCommandTable::Verified& command) {
        return std::optional<std::string>(
            hub.processAlert(command.json, command.contact, command.fromSupernode, command.author));
    });
    table.addVerified(Kind::SendLocation, [](TovikClient& hub, const IncomingCommandTable::Verified& command) {
        return std::optional<std::string>(
            hub.processSendLocation(command.json, command.contact, command.author, command.fromSupernode));
    });
}

// Reads the fields of a user's or a channel's alert into one common form for processAlertImpl. The
// reply is the success message in each case, also without a contact or when the alert is dropped
// later, so the sender cannot tell from it whether the alert was shown.
std::string TovikClient::processAlert(const nlohmann::json& json, const std::shared_ptr<Contact>& contact,
                                      bool fromSupernode, const std::shared_ptr<ChannelUser>& author) {
    if (!contact) return TovikProtocol::getSuccessMessage();
    std::string message = JsonHelper::stringForKey(json, "message").value_or("");
    if (message.empty()) message = SystemHelper::localize("tovik_me");
    int64_t id;
    double timestamp;
    std::string serverId, voteId;
    int64_t level, recipients;
    // A user's alert has separate fields for id, send time and server id. It has no vote, and its
    // level 0 and single recipient are fixed here.
    if (std::dynamic_pointer_cast<User>(contact)) {
        id = integerOf(json, "id", 0);
        timestamp = sendTimeOf(json, fromSupernode, TimeHelper::getServerSystemTime());
        serverId = JsonHelper::stringForKey(json, "uid").value_or("");
        level = 0;
        recipients = 1;
    } else {
        // For a channel, "ts" serves as id, time, server id and vote id at once: 1700000000 gives
        // the id 1700000000, the same time in seconds and the text "1700000000" twice. A missing
        // "ts" gives 0, which processAlertImpl drops.
        id = integerOf(json, "ts", 0);
        timestamp = static_cast<double>(id);
        serverId = fmt::format("{}", id);
        voteId = serverId;
        // A missing level counts as 1 and passes the later check, while an explicit 0 is dropped
        // there.
        level = integerOf(json, "level", 1);
        recipients = integerOf(json, "recipients", 0);
    }
    processAlertImpl(contact, author, message, serverId, voteId, id, timestamp, static_cast<int32_t>(level),
                     static_cast<int32_t>(recipients));
    return TovikProtocol::getSuccessMessage();
}

// Takes an alert through two tests for repeats, the recent-alert filter and then the history,
// before storing, announcing and receipting it. An alert that fails either test leaves no trace in
// the history and gets no receipt from here.
void TovikClient::processAlertImpl(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                                   const std::string& message, const std::string& serverId, const std::string& voteId,
                                   int64_t anId, double timestamp, int32_t level, int32_t recipients) {
    const std::string name = contact->name().value_or("");
    const std::string authorName = author ? author->name() : std::string();
    // The narrowed id goes only to the two filters; the validity check below uses the full value.
    const auto id32 = static_cast<int32_t>(anId);
    // Asked before the validity check, so a channel alert rejected below has already been put to
    // this filter.
    const bool isNew = recentCallAlertFilter_->isAlertNew(name, authorName, message,
                                                          kit::Clock::nowSinceReferenceDate(), id32, true, false);
    const bool isUser = std::dynamic_pointer_cast<User>(contact) != nullptr;
    if (!isNew) return;
    // Channel alerts need a positive id, a level of at least 1 and a named author. User alerts are
    // exempt, since their level is 0 and they come without an author.
    if (!isUser && (anId < 1 || level < 1 || authorName.empty())) return;
    TLOG_INFO("[QC] Incoming alert from {}", name);

    // Read once, so the search for a repeat and the insertion use the same history even if the
    // hub's history changes meanwhile.
    const auto store = getHistory();
    std::shared_ptr<HistoryItemAlert> entry;
    std::string historyId;
    if (store) {
        // An alert without a server id is no repeat of any stored one.
        std::shared_ptr<HistoryItemAlert> stored;
        // A contact that is neither a user nor one of the three channel types below is not
        // searched for, so its alert is stored as new.
        const int type = contact->cType();
        if (serverId.empty()) stored = nullptr;
        else if (isUser) stored = store->findUserAlertMessageByServerId(name, serverId, true);
        else if (type == ContactTypeChannel || type == ContactTypeGroupChannel || type == ContactTypeConversation)
            stored = store->findChannelAlertMessageByServerId(name, serverId, true);
        if (stored) return;
        entry = store->addAlertIn(message, contact, timestamp, serverId,
                                  voteId.empty() ? std::nullopt : std::optional<std::string>(voteId), level, author,
                                  recipients);
        // The id stays empty if the history did not make an entry; a generated id is used only
        // when there is no history at all.
        if (entry) historyId = entry->itemId().value_or("");
    } else {
        historyId = History::generateId();
    }

    // This second filter decides only about the event. The alerter and the receipt below follow
    // whatever it answers.
    if (pushedCallAlertFilter_->isAlertNew(name, authorName, message, timestamp, id32, false, true))
        sendEvent(CallAlertEvent::initWithTimestamp(timestamp, message, name, authorName, level, historyId));

    // The alerter posts the notification whose delivery shows the alert and sounds it.
    if (const auto sink = alerter()) {
        // The static cast is sound because isUser was found by a dynamic cast of the same pointer.
        if (isUser) sink->onCallAlert(std::static_pointer_cast<User>(contact), message);
        else sink->onChannelAlert(std::dynamic_pointer_cast<Channel>(contact), author, message);
    }

    // The receipt refers to the server id, so an alert without one gets none, and neither do
    // channel alerts.
    if (isUser && !serverId.empty()) notifyReceived(contact, entry, HistoryItemKindAlert, serverId, historyId);
}

}  // namespace tovik

// ---- Outgoing ------------------------------------------------------------------------

namespace tovik {

namespace {
// Events may be null or have no delegate, as with the overload that takes only a name; then nobody
// is told.
void tellAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>& events, int32_t recipients, bool location) {
    if (const auto delegate = events ? events->delegate() : nullptr)
        delegate->onSendAlertSucceeded(events, recipients, location);
}

void tellAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>& events, bool noRecipient, bool location) {
    if (const auto delegate = events ? events->delegate() : nullptr)
        delegate->onSendAlertFailed(events, noRecipient, location);
}

// A channel alert whose request failed: it is never sent again, so the sender's
// history keeps it as failed beside the channel's recents row, and the user is told
// why, with the channel's refusal or that no answer came.
void keepFailedChannelAlert(TovikClient& hub, const std::shared_ptr<Contact>& channel,
                            const NetworkChannelAlert& request, const std::string& message, const std::string& line,
                            int level, double t) {
    // The history gets the single-line text, the recents row the original message. No vote id and
    // 0 recipients are recorded, as the request failed.
    const auto store = hub.getHistory();
    const auto entry = store ? store->addAlertOut(line, channel, t, false, std::nullopt, level, nullptr, 0, false)
                             : nullptr;
    if (entry) store->messageFail(entry);
    // Comes after the history entry because the row carries the entry's id; without an entry it
    // gets a generated one.
    Recents::addEntry(channel, message, false, "", "", entry ? entry->itemId().value_or("") : History::generateId(),
                      false);
    const std::string reason =
        request.refused() ? request.errorString()
                          : SystemHelper::localize("channel_alert_no_answer", "%channel%", channel->displayName());
    TLOG_ERROR("[NCHA] Alert to {} failed: {}", channel->name().value_or(""), request.errorString());
    hub.sendEvent(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_TEXT_ALERT_FAILED, reason));
}
}  // namespace

void TovikClient::sendUserAlert(const std::string& username, const std::string& message) {
    // An unknown name needs no check here: a null contact takes the failure path of the overload
    // below, and with null events no one is told.
    sendUserAlert(getContactList()->getUser(username), message, nullptr, false);
}

void TovikClient::sendUserAlert(const std::shared_ptr<Contact>& contact, const std::string& message,
                                const std::shared_ptr<HistoryCallAlertEvents>& events, bool location) {
    sendUserAlert(contact, message, events, false, location);
}

// Records the alert first and sends it afterwards, so that it is in the history even when the hub
// is offline. The work runs on the client queue, and the method returns before any of it is
// certain.
void TovikClient::sendUserAlert(const std::shared_ptr<Contact>& contact, const std::string& message,
                                const std::shared_ptr<HistoryCallAlertEvents>& events, bool skipRecents,
                                bool location) {
    if (!contact) {
        tellAlertFailed(events, false, location);
        return;
    }
    kit::crash::CrashReporter::logCustomEvent(
        "userAlert", {{"len", std::to_string(text::utf16Length(message))}, {"default", message.empty() ? "yes" : "no"}});
    runOnClientQueue([weak = weak_from_this(), contact, message, events, skipRecents, location] {
        // If the hub is gone by the time the block runs, nothing is recorded and the events hear
        // nothing.
        const auto hub = weak.lock();
        if (!hub) return;
        // Read once, so the entry's online flag and the branch below cannot disagree.
        const bool online = hub->isOnline();
        const double t = TimeHelper::getServerSystemTime();
        const std::string line = StringHelper::multilineToSingleLine(message, true);
        const auto store = hub->getHistory();
        const auto entry =
            store ? store->addAlertOut(line, contact, t, online, std::nullopt, 0, nullptr, 1, location) : nullptr;
        const std::string id = entry ? entry->itemId().value_or("") : History::generateId();
        if (!skipRecents) Recents::addEntry(contact, message, false, "", "", id, false);
        // While offline, an alert with a history entry is marked for resending and reported as a
        // success, meaning that it was accepted and not that it arrived. Without an entry nothing
        // could send it later, so that is reported as a failure.
        if (!online) {
            hub->logAlertStatus(id, "can't send while not online", false, true);
            if (entry && store) {
                store->messageResend(entry, false, false);
                tellAlertSucceeded(events, 1, location);
            } else {
                tellAlertFailed(events, false, location);
            }
            return;
        }
        // Marks the entry as having a send under way. Each way out has to clear the mark: the
        // branch below, the case without locations in performSendUserAlert, and
        // completeUserMessage.
        if (entry) entry->setLive(true);
        // The contact is looked up again by name, so one that is no longer in the list, or is no
        // user, is not sent to.
        const auto user = hub->getContactList()->getUser(contact->name().value_or(""));
        if (user && user->shouldMessage()) {
            hub->performSendUserAlert(user, entry, line, events, t, id, false, location);
            return;
        }
        if (entry) entry->setLive(false);
        TLOG_ERROR("[QC]->sendUserAlert Can't send call alert ( {} is not a valid user)", contact->toString());
        tellAlertFailed(events, false, location);
    });
}

// Sends one alert to a user, for the first time or as a retry. What the history item holds takes
// precedence over the arguments, so a retry repeats the stored text with the item's own time;
// text, time and hid count only when there is no item.
void TovikClient::performSendUserAlert(const std::shared_ptr<User>& user,
                                       const std::shared_ptr<HistoryItemAlert>& alertItem, const std::string& text,
                                       const std::shared_ptr<HistoryCallAlertEvents>& events, double time,
                                       const std::string& hid, bool retrying, bool location) {
    const std::string id = alertItem ? alertItem->itemId().value_or("") : hid;
    const std::string message = alertItem ? alertItem->alertMessage().value_or("") : text;
    const double sent = alertItem ? alertItem->getStatusTime() : time;
    logAlertStatus(id, "sending", retrying, false);
    const auto store = getHistory();
    // With an item in a history, success is told as soon as the request has started, and the item
    // shows what happens later. Without one, nothing would show a later failure, so the report
    // waits for the request's outcome.
    const bool reportLater = !alertItem || !store;
    const auto locations = user->locations();
    // With no location there is nothing to connect to. The item then waits in the user's retry
    // list, and no request is made.
    if (!locations || locations->empty()) {
        if (!retrying) logAlertStatus(id, "failed to send (no locations)", retrying, true);
        if (alertItem) alertItem->setLive(false);
        if (alertItem && store) user->addRetryHistoryItem(alertItem);
        // A retry has to make this call on each way out, here as well as at the end of
        // completeUserMessage, since no request follows that would get there.
        if (retrying) doRequestRetryHistoryItem();
        if (!reportLater) tellAlertSucceeded(events, 1, location);
        return;
    }
    auto request = std::make_shared<NetworkCallAlert>(shared_from_this(), user, message, id, sent, retrying);
    // The callback holds the request itself, because the outcome is read from its success() and
    // errorString().
    request->runAsync([weak = weak_from_this(), request, user, alertItem, store, events, id, retrying, location,
                       reportLater] {
        const auto hub = weak.lock();
        if (!hub) return;
        // The completion moves to the client queue, where the send was prepared too. The queued
        // block holds the hub strongly, so it stays alive until the outcome has been recorded.
        hub->runOnClientQueue([hub, request, user, alertItem, store, events, id, retrying, location, reportLater] {
            // The three functions fit the shared completion to alerts: whether the user supports
            // offline alerts, how the inbox is marked as full, and whether it is full now.
            const bool ok = hub->completeUserMessage(
                {request, user, alertItem, store, id, retrying, HistoryItemKindAlert,
                 [](Contact& c) { return c.supportsOfflineAlerts(); }, [](Contact& c) { c.disableAlertInbox(); },
                 [](Contact& c) { return !c.isAlertInboxEnabled(); }});
            if (!reportLater) return;
            if (ok) tellAlertSucceeded(events, 1, location);
            else tellAlertFailed(events, false, location);
        });
    });
    if (!reportLater) tellAlertSucceeded(events, 1, location);
}

// Records how a user message ended and decides whether it is tried again. The result is true when
// the message was sent or its item was kept for another attempt. performSendUserAlert passes the
// result on only when it had no item or no history.
bool TovikClient::completeUserMessage(const UserMessageOutcome& outcome) {
    const auto& item = outcome.item;
    const auto& store = outcome.store;
    const auto log = [&](const std::string& status, bool error) {
        logHistoryStatus(outcome.kind, outcome.id, status, outcome.retrying, error);
    };
    // Done before the branches, so the live mark is cleared for each outcome.
    if (item) item->setLive(false);
    bool result;
    // The history was replaced or closed while the request ran. The item belongs to the old one,
    // so no status is written. If there was none then and there is none now, the two are equal and
    // the work goes on.
    if (store != getHistory()) {
        result = false;
    } else if (const auto found = outcome.findAgain ? getContactList()->find(outcome.user) : outcome.user;
               !found || !found->shouldMessage()) {
        // The user left the contact list or may no longer be messaged, so the item fails for good,
        // even if the request itself succeeded.
        log("failed (contact not found)", true);
        if (store && item) store->setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
        result = false;
    } else if (outcome.request->success()) {
        // A user with the feature leaves the item at Sent; for one without it the item goes
        // straight to Delivered. The status is advanced and not simply set, so that a receipt that
        // came earlier is not undone.
        log("sent", false);
        // The recipient's receipt may have come first, on another thread.
        if (store && item)
            store->advanceMessageStatus(
                item, outcome.supportsFeature(*outcome.user) ? DeliveryStatus::Sent : DeliveryStatus::Delivered,
                TimeHelper::getServerSystemTime());
        result = true;
    } else {
        log("failed to send", true);
        const std::string error = outcome.request->errorString();
        const bool authorise = error == "authorise";
        // Has to run before inboxFull is read: for alerts it disables the inbox, and the next line
        // then sees it as full. In the other order, the first "inbox full" answer would be handled
        // like an ordinary failure.
        if (error == "inbox full") outcome.disableInbox(*outcome.user);
        const bool inboxFull = outcome.inboxFull(*outcome.user);
        // A receipt may have arrived although the request reported a failure; such an item keeps
        // its status and is not sent again.
        if (store && item && !DeliveryStatus::isReceived(item->getStatus())) {
            // Being refused for lack of authorisation is final: the item fails, the authorisation
            // is removed and no retry is planned.
            if (authorise) {
                store->messageFail(item);
                removeAuthorization(outcome.user);
                result = false;
            } else {
                const bool online = isOnline();
                // With a full inbox the item is not marked for resending; while the hub is online
                // it goes to the user's retry list instead. With room in the inbox it is marked,
                // and joins the retry list too if the hub is online and the user has an online
                // status other than standby. For a standby user with room it is only marked.
                if (!inboxFull) store->messageResend(item, online, true);
                if (online && (inboxFull || (Contact::hasOnlineStatus(outcome.user->status()) &&
                                             outcome.user->status() != ContactStatusStandby)))
                    outcome.user->addRetryHistoryItem(item);
                result = true;
            }
        } else {
            // Without an item in a history there is nothing to keep for a retry, so the failure is
            // final, but the authorisation is still removed.
            if (authorise) removeAuthorization(outcome.user);
            result = false;
        }
        // Follows each failed request, whichever branch was taken above, because the failure may
        // mean that the known state of the user is out of date.
        checkUser(outcome.user->name().value_or(""));
    }
    // Keeps a run of retries going after success and failure alike; a first send does not start
    // one.
    if (outcome.retrying) doRequestRetryHistoryItem();
    return result;
}

// Asks first and records afterwards, unlike sendUserAlert: history and recents are written only
// when the answer is known, since the vote id and the number of recipients come with it.
void TovikClient::sendChannelAlert(const std::shared_ptr<Contact>& channel, const std::string& message, int level,
                                   const std::shared_ptr<HistoryCallAlertEvents>& events) {
    if (!channel) {
        tellAlertFailed(events, false, false);
        return;
    }
    kit::crash::CrashReporter::logCustomEvent(
        "channelAlert", {{"len", std::to_string(text::utf16Length(message))},
                         {"adhoc", channel->cType() == ContactTypeConversation ? "YES" : "NO"}});
    runOnClientQueue([weak = weak_from_this(), channel, message, level, events] {
        const auto hub = weak.lock();
        if (!hub) return;
        const auto asChannel = std::dynamic_pointer_cast<Channel>(channel);
        // Only a mesh build checks the channel's own option here, and only for a real Channel;
        // other contacts go on to the request.
        if (Version::isMesh() && asChannel && !asChannel->getOptionAllowAlerts()) {
            tellAlertFailed(events, false, false);
            return;
        }
        // Taken before the request runs, so the history shows when the alert was sent and not when
        // the answer came.
        const double t = TimeHelper::getServerSystemTime();
        const std::string line = StringHelper::multilineToSingleLine(message, true);
        // The request carries the single-line text, which the history entry repeats; the recents
        // row keeps the original message with its line breaks.
        auto request = std::make_shared<NetworkChannelAlert>(hub, channel, line, level);
        request->runAsync([weak = std::weak_ptr<TovikClient>(hub), request, channel, message, line, level, events, t] {
            const auto hub = weak.lock();
            if (!hub) return;
            if (!request->success()) {
                keepFailedChannelAlert(*hub, channel, *request, message, line, level, t);
                // The error text "no recipient" is passed on as a flag of its own, so the delegate
                // can tell an alert nobody could receive from other failures.
                tellAlertFailed(events, request->errorString() == "no recipient", false);
                return;
            }
            const int32_t recipients = request->recipients();
            // A successful request may still have reached nobody. With 0 recipients neither the
            // history nor the recents get a row, but the toast below is sent and carries the 0.
            if (recipients > 0) {
                const auto store = hub->getHistory();
                const auto entry = store ? store->addAlertOut(line, channel, t, false, request->voteId(), level,
                                                              nullptr, recipients, false)
                                         : nullptr;
                Recents::addEntry(channel, message, false, "", "",
                                  entry ? entry->itemId().value_or("") : History::generateId(), false);
            }
            hub->sendEvent(ToastEvent::initWithType(ToastEvent::TT_CHANNEL_ALERT_DELIVERED,
                                                    channel->name().value_or(""), recipients));
        });
    });
}

// Sends the receipt at once while online; otherwise the history entry is marked so that the
// receipt can follow later.
void TovikClient::notifyReceived(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& entry,
                                 int32_t kind, const std::string& serverId, const std::string& historyId) {
    if (isOnline()) {
        performNotifyReceived(contact, entry, kind, serverId, historyId, false);
        return;
    }
    const auto store = getHistory();
    // The mark lives in the entry, so while offline a receipt without a history or an entry is not
    // kept.
    if (store && entry) store->messageRenotify(entry, false);
}

}  // namespace tovik
