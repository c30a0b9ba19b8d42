// The hub's retries of history entries, in the form the history needs until the
// tunnels and the other kinds' senders take them over: stored voice is read back
// and handed to the engine's resend, every other kind goes back to the store's
// retry list.
#include "contacts/Contact.h"
#include "history/History.h"
#include "contacts/User.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioOut.h"
#include "history/HistoryItemLocation.h"
#include "hub/TovikClient.h"

namespace tovik {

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
    auto audioOut = std::dynamic_pointer_cast<HistoryItemAudioOut>(item);
    auto contact = item->getContact();
    if (audioOut && contact) {
        performSendVoice(contact, audioOut);
        return;
    }
    const auto user = std::dynamic_pointer_cast<User>(contact);
    if (auto alert = std::dynamic_pointer_cast<HistoryItemAlert>(item); alert && user) {
        performSendUserAlert(user, alert, "", nullptr, 0, "", true, alert->sendingLocation());
        return;
    }
    if (auto location = std::dynamic_pointer_cast<HistoryItemLocation>(item); location && user) {
        performSendLocation(user, location->latitude(), location->longitude(),
                            location->reverseGeocodedLocation().value_or(""), location->accuracy(), location, 0, "",
                            true, nullptr);
        return;
    }
    // No sender for this kind yet: it waits for its next turn.
    store->retryMessage(item);
    doRequestRetryHistoryItem();
}

void TovikClient::performSendVoice(const std::shared_ptr<Contact>& contact,
                                   const std::shared_ptr<HistoryItemAudioOut>& audioOut) {
    auto store = getHistory();
    if (!store || !contact || !audioOut) return;
    auto locations = contact->locations();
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
