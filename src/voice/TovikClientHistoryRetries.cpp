// The hub's retries of history entries, by kind: the receipts of received entries
// go with the batch of due receipts, sent voice is read back and resent, sent
// alerts and locations go through their senders. Each entry leads to exactly one
// request for the next, now or when its send completes.
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryItemLocation.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {
// A contact in standby takes an entry only while its inbox for that kind is open.
bool takesNow(const Contact& contact, bool inboxEnabled) {
    return contact.status() != ContactStatusStandby || inboxEnabled;
}
}  // namespace

void TovikClient::doRequestRetryHistoryItem() {
    if (!isOnline()) return;
    if (auto store = getHistory()) store->getRetryItem();
}

void TovikClient::doRetryHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    auto store = getHistory();
    if (!store || !item) return;
    if (!isOnline()) {
        store->retryMessage(item);
        return;
    }
    if (!item->willRetry()) {
        doRequestRetryHistoryItem();
        return;
    }
    const std::string id = item->itemId().value_or("");
    const auto waitOn = [&](const std::shared_ptr<Contact>& contact) {
        contact->addRetryHistoryItem(item);
        doRequestRetryHistoryItem();
    };
    const auto contactGone = [&](int32_t kind) {
        logHistoryStatus(kind, id, "failed (contact not found)", true, true);
        store->setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
        doRequestRetryHistoryItem();
    };
    // A user of the contact list who takes messages, or nullptr.
    const auto listedUser = [&]() -> std::shared_ptr<User> {
        const auto user = std::dynamic_pointer_cast<User>(item->getContact(getContactList()));
        return user && user->shouldMessage() ? user : nullptr;
    };

    if (const auto alert = std::dynamic_pointer_cast<HistoryItemAlert>(item)) {
        if (alert->isIncoming()) return performBatchNotifyReceived(item);
        const auto user = listedUser();
        if (!user) return contactGone(HistoryItemKindAlert);
        if (!takesNow(*user, user->isAlertInboxEnabled())) return waitOn(user);
        return performSendUserAlert(user, alert, "", nullptr, 0, "", true, alert->sendingLocation());
    }
    if (std::dynamic_pointer_cast<HistoryItemAudioIn>(item)) return performBatchNotifyReceived(item);
    if (const auto audioOut = std::dynamic_pointer_cast<HistoryItemAudioOut>(item)) {
        const auto contact = item->getContact();
        if (!contact || !contact->shouldMessage()) return contactGone(HistoryItemKindAudioOut);
        if (!takesNow(*contact, contact->isVoiceInboxEnabled())) return waitOn(contact);
        return performSendVoice(contact, audioOut);
    }
    const auto location = std::dynamic_pointer_cast<HistoryItemLocation>(item);
    if (location && TovikConfig::get()->allowSendLocationMessages()) {
        if (location->isIncoming()) return performBatchNotifyReceived(item);
        const auto user = listedUser();
        if (!user) return contactGone(HistoryItemKindLocation);
        if (!takesNow(*user, user->isLocationInboxEnabled())) return waitOn(user);
        return performSendLocation(user, location->latitude(), location->longitude(),
                                   location->reverseGeocodedLocation().value_or(""), location->accuracy(), location, 0,
                                   "", true, nullptr);
    }
    // Pictures are retried by the picture code; locations wait while they are off.
    doRequestRetryHistoryItem();
}

void TovikClient::performSendVoice(const std::shared_ptr<Contact>& contact,
                                   const std::shared_ptr<HistoryItemAudioOut>& audioOut) {
    auto store = getHistory();
    if (!store || !contact || !audioOut) return;
    const auto locations = contact->locations();
    if (!locations || locations->empty()) {
        logAudioStatus(audioOut->itemId().value_or(""), "(PSV)failed to send (no locations)", true, true);
        contact->addRetryHistoryItem(audioOut);
        doRequestRetryHistoryItem();
        return;
    }
    logAudioStatus(audioOut->itemId().value_or(""), "(PSV)reading from disk", true, false);
    auto events = std::make_shared<HistoryAudioEvents>(std::weak_ptr<HistoryAudioEventsDelegate>(shared_from_this()),
                                                       store, contact, audioOut);
    store->readAudioMessage(audioOut, events);
}

}  // namespace tovik
