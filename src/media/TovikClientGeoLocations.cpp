// Location messages between users: incoming ones stored (or moved in place) and
// receipted; outgoing ones stored first, sent and retried by the history.
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "hub/Recents.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemKind.h"
#include "hub/Alerter.h"
#include "kit/crash/CrashReporter.h"
#include "media/NetworkSendLocation.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemLocation.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "kit/log/Log.h"
#include "media/MessageJson.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// Whole seconds, rounded down, saturated: a sender's time may lie beyond any clock.
int64_t wholeSeconds(double seconds) { return HistoryItem::wholeSeconds(std::floor(seconds)); }

}  // namespace

std::string TovikClient::processSendLocation(const nlohmann::json& json, const std::shared_ptr<Contact>& contact,
                                             const std::shared_ptr<ChannelUser>& author, bool fromSupernode) {
    if (!std::dynamic_pointer_cast<User>(contact)) return TovikProtocol::getErrorMessage("invalid");
    const int64_t ts = wholeSeconds(sendTimeOf(json, fromSupernode, TimeHelper::getServerSystemTime()));
    processSendLocationImpl(contact, author, numberOf(json, "latitude"), numberOf(json, "longitude"),
                            JsonHelper::stringForKey(json, "rgl").value_or(""), numberOf(json, "acc"),
                            JsonHelper::stringForKey(json, "uid").value_or(""),
                            JsonHelper::integerForKey(json, "id", 0), ts);
    return TovikProtocol::getSuccessMessage();
}

void TovikClient::processSendLocationImpl(const std::shared_ptr<Contact>& contact,
                                          const std::shared_ptr<ChannelUser>& author, double latitude,
                                          double longitude, const std::string& reverseGeocodedLocation,
                                          double accuracy, const std::string& serverId, int64_t /*anId*/,
                                          int64_t ts) {
    if (!std::dynamic_pointer_cast<User>(contact)) return;
    const std::string name = contact->name().value_or("");
    const std::string authorName = author ? author->name() : std::string();
    TLOG_INFO("[QC+L] Incoming location from {}", name);
    const auto store = getHistory();
    std::shared_ptr<HistoryItemLocation> entry;
    std::string historyId;
    if (store) {
        // A location without a server id updates no stored one.
        const auto stored = serverId.empty() ? nullptr : store->findLocationMessageByServerId(name, serverId, true);
        if (stored) {
            if (static_cast<double>(ts) > stored->getStatusTime()) {
                TLOG_INFO("[QC+L] Updating existing location history and recents from {}", name);
                store->updateHistoryItemLocation(stored, latitude, longitude, reverseGeocodedLocation, accuracy);
                Recents::addEntry(contact, reverseGeocodedLocation, true, "", authorName,
                                  stored->itemId().value_or(""), false, latitude, longitude, accuracy, true);
            }
            sendEvent(Event::initWithType(EVENT_SEND_LOCATION));
            return;
        }
        entry = store->addLocationIn(ts, serverId, contact, author, latitude, longitude, reverseGeocodedLocation,
                                     accuracy);
        contact->incPendingMessagesCount();
        if (entry) historyId = entry->itemId().value_or("");
    } else {
        historyId = History::generateId();
    }
    Recents::addEntry(contact, reverseGeocodedLocation, true, "", authorName, historyId, false, latitude, longitude,
                      accuracy, true);
    onPendingMessagesCountChanged();
    // The alerter posts the notification whose delivery shows the location and sounds it.
    if (const auto sink = alerter())
        sink->onLocationMessageAlert(contact, reverseGeocodedLocation, latitude, longitude, accuracy, serverId,
                                     historyId);
    if (!serverId.empty()) notifyReceived(contact, entry, HistoryItemKindLocation, serverId, historyId);
    sendEvent(Event::initWithType(EVENT_SEND_LOCATION));
}

}  // namespace tovik

// ---- Outgoing ------------------------------------------------------------------------

namespace tovik {

namespace {
void tellLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>& events) {
    if (const auto delegate = events ? events->delegate() : nullptr) delegate->onSendLocationSucceeded(events);
}

void tellLocationFailed(const std::shared_ptr<HistoryLocationEvents>& events) {
    if (const auto delegate = events ? events->delegate() : nullptr) delegate->onSendLocationFailed(events);
}

}  // namespace

bool TovikClient::maxOfflineLocationsFor(const std::shared_ptr<Contact>& contact) {
    if (signedIn() || !std::dynamic_pointer_cast<User>(contact)) return false;
    return contact->getPendingHistoryItemCountForType(HistoryItemKindLocation) >=
           TovikConfig::get()->maxOfflineUserLocations();
}

void TovikClient::sendLocation(const std::shared_ptr<Contact>& contact, double latitude, double longitude,
                               const std::string& reverseGeocodedLocation, double accuracy,
                               const std::shared_ptr<HistoryLocationEvents>& events) {
    if (!contact || !TovikConfig::get()->allowSendLocationMessages()) {
        tellLocationFailed(events);
        return;
    }
    kit::crash::CrashReporter::logCustomEvent("sendLocation");
    runOnClientQueue([weak = weak_from_this(), contact, latitude, longitude, reverseGeocodedLocation, accuracy,
                      events] {
        const auto hub = weak.lock();
        if (!hub) return;
        const bool online = hub->isOnline();
        const int64_t t = wholeSeconds(TimeHelper::getServerSystemTime());
        const auto store = hub->getHistory();
        const auto entry = store ? store->addLocationOut(t, online, contact, latitude, longitude,
                                                         reverseGeocodedLocation, accuracy)
                                 : nullptr;
        const std::string id = entry ? entry->itemId().value_or("") : History::generateId();
        const auto addRecents = [&] {
            Recents::addEntry(contact, reverseGeocodedLocation, false, "", "", id, false, latitude, longitude,
                              accuracy, true);
        };
        if (!online && !entry) {
            hub->logLocationStatus(id, "can't send while not online", false, true);
            addRecents();
            tellLocationFailed(events);
            return;
        }
        addRecents();
        if (!online) {
            hub->logLocationStatus(id, "can't send while not online", false, true);
            store->messageResend(entry, false, false);
            tellLocationSucceeded(events);
            return;
        }
        if (entry) entry->setLive(true);
        const auto user = hub->getContactList()->getUser(contact->name().value_or(""));
        if (user && user->shouldMessage() && user->supportsSendLocation()) {
            hub->performSendLocation(user, latitude, longitude, reverseGeocodedLocation, accuracy, entry, t, id,
                                     false, events);
            return;
        }
        // A user that takes no locations (its flag changed since the screen looked)
        // fails like an unknown one, and the entry is no longer live.
        if (entry) entry->setLive(false);
        if (entry && store) store->messageFail(entry);
        if (user && user->shouldMessage())
            hub->logLocationStatus(id, "failed to send (no location support)", false, true);
        else
            TLOG_ERROR("[QC+L]->sendLocation Can't send location ({} is not a valid user)", contact->toString());
        tellLocationFailed(events);
    });
}

void TovikClient::performSendLocation(const std::shared_ptr<User>& user, double latitude, double longitude,
                                      const std::string& reverseGeocodedLocation, double accuracy,
                                      const std::shared_ptr<HistoryItemLocation>& locationHistoryItem, int64_t time,
                                      const std::string& historyId, bool retrying,
                                      const std::shared_ptr<HistoryLocationEvents>& events) {
    const auto& item = locationHistoryItem;
    const std::string id = item ? item->itemId().value_or("") : historyId;
    const int64_t sent = item ? wholeSeconds(item->getStatusTime()) : time;
    const std::string address = item ? item->reverseGeocodedLocation().value_or("") : reverseGeocodedLocation;
    logLocationStatus(id, "sending", retrying, false);
    const auto store = getHistory();
    const bool reportLater = !item || !store;
    const auto locations = user->locations();
    if (!locations || locations->empty()) {
        if (!retrying) logLocationStatus(id, "failed to send (no locations)", retrying, true);
        if (item) item->setLive(false);
        if (item && store) {
            // A location goes out as "Sent"; it waits for the user's locations as pending again,
            // or the retry would pass over it.
            store->setMessageStatus(item, DeliveryStatus::None, TimeHelper::getServerSystemTime());
            user->addRetryHistoryItem(item);
        }
        if (retrying) doRequestRetryHistoryItem();
        if (!reportLater) tellLocationSucceeded(events);
        return;
    }
    auto request = std::make_shared<NetworkSendLocation>(shared_from_this(), user, id, latitude, longitude, address,
                                                         accuracy, sent, retrying);
    request->runAsync([weak = weak_from_this(), request, user, item, store, events, id, retrying, reportLater] {
        const auto hub = weak.lock();
        if (!hub) return;
        hub->runOnClientQueue([hub, request, user, item, store, events, id, retrying, reportLater] {
            const bool ok = hub->completeUserMessage(
                {request, user, item, store, id, retrying, HistoryItemKindLocation,
                 [](Contact& c) { return c.supportsSendLocation(); }, [](Contact& c) { c.disableLocationInbox(); },
                 [](Contact& c) { return !c.isLocationInboxEnabled(); }, false});
            if (!reportLater) return;
            if (ok) tellLocationSucceeded(events);
            else tellLocationFailed(events);
        });
    });
    if (!reportLater) tellLocationSucceeded(events);
}

}  // namespace tovik
